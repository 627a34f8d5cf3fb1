#pragma once

#include "model/ImagePointF.h"
#include "model/Shape.h"

#include <QPointF>
#include <QRectF>

/// The rectangle dragged from an anchor point with the Zoom tool, clipped to the source image.
/// Every change repaints the old and new areas through the model's `rectDirty` (hint 1).
/// GUI thread only.
class Rectangle : public Shape
{
public:
    /// A rectangle of no size at `anchor` (image coordinates).
    explicit Rectangle(const ImagePointF &anchor);

    /// Moves the free corner to `p`: the rectangle from the anchor to `p`, normalised and clipped
    /// to the source image; (0, 0, -1, -1) when it does not overlap the image (touching is not
    /// overlapping), or, for a drag back onto the anchor, when `p` lies outside the image.
    void dragCornerTo(const ImagePointF &p);

    ImageRectF boundingRect() const override;
    /// Modes 1 and 2 draw the rectangle's outline with the painter's pen.
    void draw(QPainter *painter, const ImageRectF &exposed, int mode, double handleSize) override;
    /// A marquee has no raster: null.
    QImage *rasterise(QPen pen, QBrush brush) override;

private:
    QRectF rect_;
    QPointF anchor_;
};
