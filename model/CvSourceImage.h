#pragma once

#include <QTransform>

class QString;

/// An image of the document.
///
/// For now only the EXIF orientation lookup that the image loader and the background chooser use.
class CvSourceImage
{
public:
    /// The transformation that turns the image stored in `fileName` upright according to its
    /// EXIF orientation. Apply it with QImage::transformed or QPixmap::transformed, which move the
    /// result to the origin, so only the pixel mapping matters: for a stored W x H image, pixel
    /// (x, y) goes to
    ///   1 (and 0, no tag): (x, y)            2: (W-1-x, y)         3: (W-1-x, H-1-y)
    ///   4: (x, H-1-y)                        5: (y, x)             6: (H-1-y, x)
    ///   7: (H-1-y, W-1-x)                    8: (y, W-1-x)
    /// Orientations 5..8 give an H x W result. The identity when the file cannot be read, is not
    /// a JPEG, has no orientation or an undefined one. Reads the file; never throws for any
    /// content. Any thread.
    static QTransform exifOrientationMatrix(const QString &fileName);
};
