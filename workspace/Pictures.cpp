/*
 * Resolves picture names to pixmaps. A drawn picture's painter runs on its first request and the
 * result is cached by name; any other name is loaded from resources or disk on every call. The
 * bitmap and cursor helpers go through picture(), so they share its cache and its name
 * normalising.
 */
#include "workspace/Pictures.h"

#include "workspace/CompositionPictures.h"
#include "workspace/MaskingPictures.h"
#include "workspace/PictureStyle.h"
#include "workspace/ShellPictures.h"

#include <QHash>

namespace cv {
namespace {

/// Every drawn picture's painter, keyed by its name in the ":/..." spelling.
const pictures::PictureTable &drawnPictures()
{
    // Built once, on first use; a name in a later table replaces the same name from an earlier
    // one.
    static const pictures::PictureTable table = [] {
        pictures::PictureTable all = pictures::maskingPictures();
        all.insert(pictures::compositionPictures());
        all.insert(pictures::shellPictures());
        return all;
    }();
    return table;
}

/// ":name" and ":/name" name the same resource.
QString normalised(const QString &path)
{
    // For example ":glim/chain_solid.png" becomes ":/glim/chain_solid.png", while ":/x" and names
    // without a colon pass unchanged.
    if (path.startsWith(QLatin1Char(':')) && !path.startsWith(QLatin1String(":/")))
        return QStringLiteral(":/") + path.mid(1);
    return path;
}

} // namespace

QPixmap picture(const QString &path)
{
    static QHash<QString, QPixmap> drawn;
    const QString name = normalised(path);
    const auto cached = drawn.constFind(name);
    if (cached != drawn.constEnd())
        return cached.value();
    const auto painter = drawnPictures().constFind(name);
    if (painter == drawnPictures().constEnd())
        return QPixmap(name);
    const QPixmap pixmap = painter.value()();
    drawn.insert(name, pixmap);
    return pixmap;
}

QBitmap pictureBitmap(const QString &path)
{
    const QPixmap pixmap = picture(path);
    return pixmap.isNull() ? QBitmap() : QBitmap(pixmap.mask());
}

QCursor *pixmapCursor(int hotX, int hotY, const QString &path)
{
    return new QCursor(picture(path), hotX, hotY);
}

} // namespace cv
