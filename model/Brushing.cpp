/*
 * Paints one brush stroke into a 1-bit bitmap at working resolution and reports each change to the
 * model as a dirty rectangle in image coordinates. beginStroke places the first dab and starts the
 * bounding rectangle, continueStroke paints from the last point and grows it, and markDirty only
 * moves the pending end so that draw can show a straight preview line. draw blits the set bits in
 * the stroke colour under a painter scaled by the working resolution, and the destructor repaints
 * the covered area when the stroke goes away.
 */
#include "model/Brushing.h"

#include "model/BrushSettings.h"
#include "model/CvSourceImage.h"
#include "model/GmModel.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

constexpr double pendingTolerance = 1e-11;
constexpr double rasterMargin = 1.0;

bool hasArea(const QRectF &rect)
{
    return rect.width() > 0 && rect.height() > 0;
}

ImageRectF toImageRect(const QRectF &rect)
{
    return ImageRectF(rect.x(), rect.y(), rect.width(), rect.height());
}

// Without a source image the size is empty, so the bitmap is null and paintSegment and the fills
// do nothing.
QSize strokeBitmapSize()
{
    CvSourceImage *source = GmModel::instance().sourceImage();
    return source != nullptr ? source->workspacePixmap().size() : QSize();
}

QPen strokePen(const QColor &colour)
{
    // Round caps make a single point paint a disc of diameter s, and round joins keep line ends
    // matching the dabs.
    return QPen(colour, BrushSettings::brushSize(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

Brushing::Brushing(const QColor &colour)
    : QBitmap(strokeBitmapSize()), boundingReducedRect_(0, 0, 0, 0), colour_(colour)
{
    if (!isNull())
        fill(Qt::color0);
}

Brushing::~Brushing()
{
    // The area is taken while the stroke still exists, so the view redraws it without the stroke.
    const ImageRectF area = boundingRect();
    if (area.width > 0 && area.height > 0)
        emit GmModel::instance().rectDirty(area, GmModel::DirtyExact);
}

QPointF Brushing::toWorking(const ImagePointF &p) const
{
    const double resolution = GmModel::instance().workingResolution();
    return QPointF(p.x / resolution, p.y / resolution);
}

void Brushing::announce(const QRectF &working) const
{
    emit GmModel::instance().rectDirty(GmModel::instance().workspaceToImage(toImageRect(working)),
                                       GmModel::DirtyExact);
}

void Brushing::paintSegment(const QPointF &from, const QPointF &to)
{
    if (isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(strokePen(Qt::color1));
    const QPointF offset = drawOffset();
    if (from == to)
        painter.drawPoint(from + offset);
    else
        painter.drawLine(from + offset, to + offset);
}

void Brushing::beginStroke(const ImagePointF &p)
{
    const QPointF q = toWorking(p);
    // Both points start equal, so draw sees no pending segment.
    lastPoint_ = pendingPoint_ = q;
    paintSegment(q, q);
    boundingReducedRect_ = dabRect(q);
    if (boundingReducedRect_.width() != 0 || boundingReducedRect_.height() != 0)
        announce(boundingReducedRect_);
}

void Brushing::continueStroke(const ImagePointF &p)
{
    const QPointF q = toWorking(p);
    paintSegment(lastPoint_, q);
    const QRectF dirty = segmentRect(lastPoint_, q);
    if (hasArea(dirty)) {
        announce(dirty);
        boundingReducedRect_ = dirty.united(boundingReducedRect_);
    }
    lastPoint_ = pendingPoint_ = q;
}

void Brushing::markDirty(const ImagePointF &p)
{
    const QPointF old = pendingPoint_;
    pendingPoint_ = toWorking(p);
    // The union covers both the old preview line and the new one, so the view erases the first and
    // draws the second.
    announce(segmentRect(lastPoint_, pendingPoint_).united(segmentRect(lastPoint_, old)));
}

void Brushing::clear()
{
    if (!isNull())
        fill(Qt::color0);
    // The covered area is announced before the rectangle is reset, so the erased pixels get
    // redrawn.
    if (hasArea(boundingReducedRect_))
        announce(boundingReducedRect_);
    boundingReducedRect_ = QRectF(0, 0, 0, 0);
}

ImageRectF Brushing::boundingRect() const
{
    return GmModel::instance().workspaceToImage(toImageRect(boundingReducedRect_));
}

void Brushing::draw(QPainter *painter, const ImageRectF &exposed, int mode, double)
{
    if (mode != 1 && mode != 2)
        return;
    const QRectF painted = exposed.toRectF().intersected(boundingRect().toRectF());
    if (!hasArea(painted))
        return;

    if (colour_.alpha() != 0) {
        QColor penColour = colour_;
        // An opaque stroke colour takes the painter's pen alpha, so the caller decides how
        // translucent the stroke looks.
        if (penColour.alpha() == 255)
            penColour.setAlpha(painter->pen().color().alpha());
        QPen pen = painter->pen();
        pen.setColor(penColour);
        painter->setPen(pen);
    }

    const int resolution = GmModel::instance().workingResolution();
    const QTransform saved = painter->transform();
    // Scaling by r puts the bitmap and the points, both in working pixels, onto image coordinates;
    // example: r = 2 and a painted area (10, 10, 20, 20) give the bitmap part (5, 5, 10, 10).
    painter->scale(resolution, resolution);
    const QRectF part = toImageRect(painted).scaledDown(resolution).toRectF();
    // QPainter draws a QBitmap by painting its set bits in the pen colour and leaving the other
    // pixels untouched.
    painter->drawPixmap(part, *this, part);
    const QPointF pending = pendingPoint_ - lastPoint_;
    // The tolerance treats a pending point equal to the last point, up to rounding, as no segment.
    if (std::abs(pending.x()) > pendingTolerance || std::abs(pending.y()) > pendingTolerance) {
        painter->setPen(strokePen(colour_));
        painter->drawLine(lastPoint_, pendingPoint_);
    }
    painter->setTransform(saved);
}

QImage *Brushing::rasterise(QPen, QBrush)
{
    const QRect area = toImageRect(boundingReducedRect_)
                           .alignedToPixels()
                           .adjusted(rasterMargin)
                           .toRect()
                           .toQRect()
                           .intersected(rect());
    // The caller owns the returned image; its offset tells where its pixels sit in the bitmap.
    QImage *raster = new QImage(copy(area).toImage().convertToFormat(QImage::Format_Indexed8));
    raster->setOffset(area.topLeft());
    return raster;
}

QRectF Brushing::dabRect(const QPointF &q) const
{
    const double side = BrushSettings::brushSize();
    // Example: s = 10 at (20, 30) gives (15, 25, 10, 10); near an edge the square is cut to the
    // bitmap, and a null bitmap yields an empty rectangle.
    return QRectF(q.x() - side / 2, q.y() - side / 2, side, side).intersected(QRectF(rect()));
}

QRectF Brushing::segmentRect(const QPointF &a, const QPointF &b) const
{
    return dabRect(a).united(dabRect(b));
}

QPointF Brushing::drawOffset()
{
    return BrushSettings::brushSize() == 1 ? QPointF(0, 0) : QPointF(-0.5, -0.5);
}
