#pragma once

#include "model/ImagePointF.h"
#include "model/Shape.h"

#include <QBitmap>
#include <QColor>
#include <QPointF>
#include <QRectF>

/// One brush stroke: a 1-bit bitmap at the working resolution (the size of the source image's
/// working pixmap when the stroke is made; empty without a source image) into which round dabs
/// joined by round-capped lines are painted while the user drags, with the rectangle they cover.
///
/// Points come in image coordinates and are divided by the model's working resolution r. The
/// brush diameter s is `BrushSettings::brushSize()` in working pixels, read anew at every call.
/// With s > 1 everything is painted through the points moved by `drawOffset()` (half a working
/// pixel up and left). Every change of painted or pending geometry is announced through the
/// model's `rectDirty` (hint 0) in image coordinates; painting and clipping never fail.
///
/// GUI thread only.
class Brushing : public QBitmap, public Shape
{
public:
    /// A cleared stroke drawn in `colour`.
    explicit Brushing(const QColor &colour);
    /// Repaints the stroke's area when it has one.
    ~Brushing() override;

    /// Paints the first dab at `p`.
    void beginStroke(const ImagePointF &p);
    /// Paints a line from the last painted point to `p`.
    void continueStroke(const ImagePointF &p);
    /// Moves the end of the pending straight segment (Shift held) to `p` without painting; the
    /// next `continueStroke` paints it.
    void markDirty(const ImagePointF &p);
    /// Clears the bitmap (the last and pending points are kept).
    void clear();

    /// The painted area in image coordinates.
    ImageRectF boundingRect() const override;
    /// Modes 1 and 2: the painted pixels inside `exposed` in the stroke's colour (its alpha 255
    /// replaced by the painter's pen alpha; alpha 0 keeps the painter's pen), then the pending
    /// straight segment. The painter's transform is restored afterwards.
    void draw(QPainter *painter, const ImageRectF &exposed, int mode, double handleSize) override;
    /// The painted area grown by one working pixel, clipped to the bitmap, as an Indexed8 image
    /// (1 painted, 0 not) whose offset is its top-left corner. The arguments are not used.
    QImage *rasterise(QPen pen, QBrush brush) override;

    /// The dab square of side s centred on `q` (working pixels), clipped to the bitmap.
    QRectF dabRect(const QPointF &q) const;
    /// dabRect(a) united with dabRect(b).
    QRectF segmentRect(const QPointF &a, const QPointF &b) const;
    /// (0, 0) for brush size 1, else (-0.5, -0.5).
    static QPointF drawOffset();

    QRectF boundingReducedRect() const { return boundingReducedRect_; }
    QPointF lastPoint() const { return lastPoint_; }
    QPointF pendingPoint() const { return pendingPoint_; }
    QColor colour() const { return colour_; }

private:
    QPointF toWorking(const ImagePointF &p) const;
    void paintSegment(const QPointF &from, const QPointF &to);
    void announce(const QRectF &working) const;

    QRectF boundingReducedRect_;
    QPointF lastPoint_;
    QPointF pendingPoint_;
    QColor colour_;
};
