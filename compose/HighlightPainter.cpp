#include "compose/HighlightPainter.h"

#include <QPainter>
#include <QRadialGradient>

namespace {

constexpr int kOpaqueWhite = 255;
constexpr QRgb kColourBits = 0x00FFFFFFu;
constexpr int kAlphaShift = 24;

/// A black grey-scale mask (32-bit RGB, red = green = blue) of the given size.
QImage blackMask(const QSize &size)
{
    QImage mask(size, QImage::Format_RGB32);
    mask.fill(Qt::black);
    return mask;
}

/// The layer's alpha channel as a grey-scale mask: each alpha becomes red, green and blue.
QImage alphaAsMask(const QImage &layer)
{
    const QImage argb = layer.convertToFormat(QImage::Format_ARGB32);
    QImage mask(argb.size(), QImage::Format_RGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(mask.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(in[x]);
            out[x] = qRgb(alpha, alpha, alpha);
        }
    }
    return mask;
}

void paintDabs(QImage &mask, const QList<HighlightPoint> &points)
{
    QPainter painter(&mask);
    for (const HighlightPoint &point : points)
        HighlightPainter::paintDab(painter, point);
}

/// Every layer pixel keeps its colour and takes the mask's red value as its alpha.
void setAlphaFromMask(QImage &layer, const QImage &mask)
{
    if (layer.format() != QImage::Format_ARGB32)
        layer = layer.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < layer.height(); ++y) {
        QRgb *pixels = reinterpret_cast<QRgb *>(layer.scanLine(y));
        const QRgb *grey = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        for (int x = 0; x < layer.width(); ++x)
            pixels[x] = (pixels[x] & kColourBits) | (QRgb(qRed(grey[x])) << kAlphaShift);
    }
}

/// A copy of the base with the layer drawn over it in SourceAtop at (0, 0).
QImage layerOverBase(const QImage &base, const QImage &layer)
{
    QImage result = base.copy();
    // Indexed and monochrome images cannot be painted on.
    if (result.format() < QImage::Format_RGB32)
        result = result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.drawImage(0, 0, layer);
    return result;
}

} // namespace

void HighlightPainter::paintDab(QPainter &painter, const HighlightPoint &point)
{
    QRadialGradient gradient(point.pos, point.size);
    gradient.setColorAt(0, QColor(kOpaqueWhite, kOpaqueWhite, kOpaqueWhite, point.intensity));
    gradient.setColorAt(1, QColor(kOpaqueWhite, kOpaqueWhite, kOpaqueWhite, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    const QRect bounds(static_cast<int>(point.pos.x() - point.size - 1),
                       static_cast<int>(point.pos.y() - point.size - 1), 2 * point.size + 2,
                       2 * point.size + 2);
    painter.drawEllipse(bounds);
}

QImage HighlightPainter::renderHighlights(const QList<HighlightPoint> &points, const QImage &base,
                                          QImage &layer)
{
    if (layer.isNull() || base.isNull())
        return base;
    QImage mask = blackMask(layer.size());
    paintDabs(mask, points);
    setAlphaFromMask(layer, mask);
    return layerOverBase(base, layer);
}

QImage HighlightPainter::addDab(const HighlightPoint &point, const QImage &base, QImage &layer)
{
    if (layer.isNull() || base.isNull())
        return base;
    QImage mask = alphaAsMask(layer);
    paintDabs(mask, {point});
    setAlphaFromMask(layer, mask);
    return layerOverBase(base, layer);
}
