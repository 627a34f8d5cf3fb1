/*
 * Tracks a drag rectangle from a fixed anchor to a moving corner and clips it to the source image.
 * Each drag reports the area to repaint to the model as an outline-dirty rectangle. The image
 * bounds are read from the model on every drag.
 */
#include "model/Rectangle.h"

#include "model/CvSourceImage.h"
#include "model/GmModel.h"

#include <QPainter>

namespace {

// Width and height of -1 mark no rectangle; hasArea is false for it, so it never adds to a dirty
// area.
const QRectF noRectangle(0, 0, -1, -1);

bool hasArea(const QRectF &rect)
{
    return rect.width() > 0 && rect.height() > 0;
}

QRectF sourceImageRect()
{
    const CvSourceImage *source = GmModel::instance().sourceImage();
    return source != nullptr ? QRectF(QPointF(0, 0), QSizeF(source->size())) : QRectF();
}

} // namespace

Rectangle::Rectangle(const ImagePointF &anchor)
    : rect_(anchor.x, anchor.y, 0, 0), anchor_(anchor.x, anchor.y)
{
}

void Rectangle::dragCornerTo(const ImagePointF &p)
{
    const QRectF old = rect_;
    const QPointF corner(p.x, p.y);
    const QRectF dragged = QRectF(anchor_, corner).normalized();
    const QRectF image = sourceImageRect();
    QRectF dirty = old;
    // A drag back onto the anchor keeps the zero-size rectangle only inside the image; dirty stays
    // the old rectangle so its outline is still erased.
    if (dragged.width() == 0 && dragged.height() == 0) {
        rect_ = image.contains(corner) ? dragged : noRectangle;
    } else if (dragged.intersects(image)) {
        rect_ = dragged.intersected(image);
        // Repaints old and new together, e.g. old (0,0,10,10) and new (0,0,20,5) give (0,0,20,10);
        // an old rectangle without area adds nothing.
        dirty = hasArea(old) ? old.united(rect_) : rect_;
    } else {
        rect_ = noRectangle;
    }
    if (hasArea(dirty))
        emit GmModel::instance().rectDirty(
            ImageRectF(dirty.x(), dirty.y(), dirty.width(), dirty.height()), GmModel::DirtyOutline);
}

ImageRectF Rectangle::boundingRect() const
{
    return ImageRectF(rect_.x(), rect_.y(), rect_.width(), rect_.height());
}

void Rectangle::draw(QPainter *painter, const ImageRectF &, int mode, double)
{
    if (mode == 1 || mode == 2)
        painter->drawRect(rect_);
}

QImage *Rectangle::rasterise(QPen, QBrush)
{
    return nullptr;
}
