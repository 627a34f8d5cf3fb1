#include "model/CvSourceImage.h"

#include "model/ExifReader.h"

#include <QFile>
#include <QString>

namespace {

// QTransform(m11, m12, m21, m22, dx, dy) maps (x, y) to (m11 x + m21 y, m12 x + m22 y); the
// translation is left out because transformed() moves the result to the origin anyway.
QTransform orientationTransform(int orientation)
{
    switch (orientation) {
    case 2: // mirrored left-right
        return QTransform(-1, 0, 0, 1, 0, 0);
    case 3: // rotated 180 degrees
        return QTransform(-1, 0, 0, -1, 0, 0);
    case 4: // mirrored top-bottom
        return QTransform(1, 0, 0, -1, 0, 0);
    case 5: // transposed: (x, y) -> (y, x)
        return QTransform(0, 1, 1, 0, 0, 0);
    case 6: // a quarter turn clockwise: (x, y) -> (-y, x)
        return QTransform(0, 1, -1, 0, 0, 0);
    case 7: // transversed: (x, y) -> (-y, -x)
        return QTransform(0, -1, -1, 0, 0, 0);
    case 8: // a quarter turn anticlockwise: (x, y) -> (y, -x)
        return QTransform(0, -1, 1, 0, 0, 0);
    default: // 0 (no tag), 1 (upright)
        return QTransform();
    }
}

} // namespace

QTransform CvSourceImage::exifOrientationMatrix(const QString &fileName)
{
    ExifReader reader;
    const QByteArray path = QFile::encodeName(fileName);
    if (!reader.readExifFromFile(path.constData()))
        return QTransform();
    return orientationTransform(reader.orientation());
}
