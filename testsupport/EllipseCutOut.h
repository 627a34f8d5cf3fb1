#pragma once

// A cut-out made from a photograph for the composition's tests and benchmarks (never linked into
// the program): what the masking side would hand over for an object inside an ellipse.

#include <QImage>
#include <QPainter>
#include <QRect>

namespace testsupport {

/// `photo` made transparent outside the ellipse inscribed in `ellipse` (antialiased edge) and
/// cropped to that rectangle, in 32-bit ARGB. A null photo gives a null image.
inline QImage ellipseCutOut(const QImage &photo, const QRect &ellipse)
{
    if (photo.isNull())
        return QImage();
    QImage cutOut = photo.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage alpha(cutOut.size(), QImage::Format_ARGB32_Premultiplied);
    alpha.fill(Qt::transparent);
    {
        QPainter mask(&alpha);
        mask.setRenderHint(QPainter::Antialiasing);
        mask.setPen(Qt::NoPen);
        mask.setBrush(Qt::black);
        mask.drawEllipse(ellipse);
    }
    {
        QPainter painter(&cutOut);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, alpha);
    }
    return cutOut.copy(ellipse).convertToFormat(QImage::Format_ARGB32);
}

} // namespace testsupport
