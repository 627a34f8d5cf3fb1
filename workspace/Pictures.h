#pragma once

#include <QBitmap>
#include <QCursor>
#include <QPixmap>
#include <QString>

namespace cv {

/// The program's pictures, the one place every picture name is looked up: cursors, tool and
/// command icons, window icons and the composition's small pictures, drawn by code and keyed by
/// their resource name (":/images/curs_data_handopen.png", ":glim/chain_solid.png", ...).
/// ":name" and ":/name" are the same name. Any other name is loaded as a resource or file (the
/// slider handles), so an unknown or missing picture gives a null pixmap.
///
/// Pictures are drawn once and cached. GUI thread only.
QPixmap picture(const QString &path);

/// The picture at `path` as a bitmap of its opaque pixels; null when there is no such picture.
QBitmap pictureBitmap(const QString &path);

/// A new cursor made from the picture at `path` (its alpha channel giving the shape) with the
/// hot spot (hotX, hotY); the caller owns it.
QCursor *pixmapCursor(int hotX, int hotY, const QString &path);

} // namespace cv
