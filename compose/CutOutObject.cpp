/*
 * Wraps one GlimImageObject as the cut-out and keeps the composition document fed with its
 * rendering. Every path that changes the item (a new pixmap, a canvas change, the item's own 20 ms
 * settle timer) ends in rebuildGeneratedImage(), which sends the offset and then the rendered
 * image to the document.
 */
#include "compose/CutOutObject.h"

#include "compose/GlimImageObject.h"
#include "compose/GlimObject.h"

#include <QGraphicsScene>

#include <cmath>

namespace {

constexpr qreal kCutoutZ = 100;
/// The cut-out may be displayed up to this many times the canvas's width and height.
constexpr qreal kMaximumSizeFactor = 3;
/// Share of a first canvas that the cut-out is fitted into.
constexpr qreal kFitShare = 0.9;

bool hasArea(const QRectF &rect)
{
    return rect.width() > 0 && rect.height() > 0;
}

} // namespace

// The item's settle timer calls rebuildGeneratedImage() by its SLOT() name, so renaming that slot
// stops the re-rendering after drags.
CutOutObject::CutOutObject(QGraphicsScene *scene)
    : item_(new GlimImageObject(scene, this, SLOT(rebuildGeneratedImage())))
{
    item_->setZValue(kCutoutZ);
    item_->setEditable(false);

    GlimObject *document = GlimObject::instance();
    connect(document, &GlimObject::canvasChanged, this, &CutOutObject::canvasChangedSlot);
    connect(this, &CutOutObject::generatedImageChanged, document, &GlimObject::cutoutChanged);
    connect(this, &CutOutObject::generatedImageOffsetChanged, document,
            &GlimObject::cutoutPixmapOffsetChanged);
}

CutOutObject::~CutOutObject() = default;

void CutOutObject::updateImage(QPixmap pixmap)
{
    item_->setImage(pixmap, QSizeF(-1, -1));
    rebuildGeneratedImage();
}

void CutOutObject::rebuildGeneratedImage()
{
    emit generatedImageOffsetChanged(item_->sceneBoundingRect().topLeft());
    emit generatedImageChanged(
        GlimImageObject::renderItemToImage(item_, QPainter::SmoothPixmapTransform));
}

void CutOutObject::canvasChangedSlot(QRectF newRect, QRectF oldRect)
{
    // Bounds and size cap are set before the scaling and the move below, so those steps are
    // already held by the new canvas.
    item_->positionBounds = newRect;
    item_->maximumSize = kMaximumSizeFactor * newRect.size();
    // Example: 800 x 600 to 400 x 300 gives sx = sy = s = 0.5, and a centre at (100, 50) goes to
    // (50, 25); 800 x 600 to 1600 x 300 gives s = 1, keeping the displayed area.
    if (hasArea(newRect) && hasArea(oldRect)) {
        const qreal sx = newRect.width() / oldRect.width();
        const qreal sy = newRect.height() / oldRect.height();
        const qreal s = std::sqrt(sx * sy);
        const QPointF centre = item_->pos();
        item_->scaleBy(Qt::KeepAspectRatio, s, s);
        // scaleBy() only changes the factors; this applies them to the item.
        item_->updateTransform();
        item_->setPos(centre.x() * sx, centre.y() * sy);
    } else {
        item_->fitToSize(kFitShare * newRect.size());
    }
    rebuildGeneratedImage();
}

void CutOutObject::setShown(bool shown)
{
    item_->setShown(shown);
}

void CutOutObject::allowManip(bool allow)
{
    item_->setEditable(allow);
}

void CutOutObject::viewportScaleChangedSlot(qreal zoom)
{
    item_->setHandleScale(1 / zoom);
}
