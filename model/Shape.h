#pragma once

#include "model/ImageRectF.h"

#include <QBrush>
#include <QPen>

class PixelState;
class QImage;
class QPainter;

/// Drawn geometry over the image: the area it covers, how it paints, and its raster for the
/// engine.
///
/// The raster is made once, on the first `maskImage` call, and cached: later changes of the shape
/// do not reach it. GUI thread only.
class Shape
{
public:
    Shape();
    virtual ~Shape();
    Shape(const Shape &) = delete;
    Shape &operator=(const Shape &) = delete;

    /// The area the shape covers, in image coordinates.
    virtual ImageRectF boundingRect() const = 0;
    /// Paints the part of the shape inside `exposed` (image coordinates). `mode` 0 paints nothing;
    /// 1 and 2 paint the shape. `handleSize` is the size of handles in screen pixels.
    virtual void draw(QPainter *painter, const ImageRectF &exposed, int mode, double handleSize)
        = 0;
    /// A new 8-bit indexed raster of the shape at the working resolution (value 1 on the shape, 0
    /// elsewhere; its offset is its position in working pixels), owned by the caller; null when
    /// the shape has none.
    virtual QImage *rasterise(QPen pen, QBrush brush) = 0;

    /// The cached raster, built on the first call; owned by the shape. Null when the shape has no
    /// raster.
    QImage *maskImage(QPen pen, QBrush brush);

private:
    PixelState *pixelState_;
};
