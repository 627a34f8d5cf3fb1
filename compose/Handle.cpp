#include "compose/Handle.h"

#include "compose/GlimImageObject.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

namespace {

// Every handle is a white disc with a dark rim (readable on light and dark backgrounds) and a
// dark blue glyph for its action.
const QColor kDiscColour(255, 255, 255, 230);
const QColor kRimColour(40, 40, 40);
const QColor kGlyphColour(20, 60, 150);
constexpr qreal kCentre = Handle::kPictureSize / 2.0;
constexpr qreal kDiscRadius = 14.0;
constexpr qreal kRimWidth = 1.5;
constexpr qreal kGlyphWidth = 2.2;
constexpr qreal kArrowHead = 4.5;

/// A filled arrow head with its tip at `tip`, pointing along `direction` (radians).
void drawArrowHead(QPainter &painter, const QPointF &tip, qreal direction,
                   qreal length = kArrowHead)
{
    const QPointF back(qCos(direction) * length, qSin(direction) * length);
    const QPointF side(-back.y() * 0.8, back.x() * 0.8);
    painter.drawPolygon(QPolygonF({tip, tip - back + side, tip - back - side}));
}

/// A straight arrow from `from` to `to` with a head at `to`.
void drawArrow(QPainter &painter, const QPointF &from, const QPointF &to,
               qreal headLength = kArrowHead)
{
    const QPointF d = to - from;
    const qreal direction = qAtan2(d.y(), d.x());
    painter.drawLine(from, to - QPointF(qCos(direction), qSin(direction)) * headLength * 0.8);
    drawArrowHead(painter, to, direction, headLength);
}

/// Two heads on one diagonal: resize.
void drawScaleGlyph(QPainter &painter)
{
    const qreal reach = 7.5;
    const QPointF a(kCentre - reach, kCentre - reach);
    const QPointF b(kCentre + reach, kCentre + reach);
    drawArrow(painter, kCentre * QPointF(1, 1), a);
    drawArrow(painter, kCentre * QPointF(1, 1), b);
}

/// Three quarters of a circle with a head at its end: turn.
void drawRotateGlyph(QPainter &painter)
{
    const qreal radius = 7.0;
    const QRectF circle(kCentre - radius, kCentre - radius, 2 * radius, 2 * radius);
    const qreal startDegrees = 90.0;
    const qreal spanDegrees = 270.0;
    QPainterPath arc;
    arc.arcMoveTo(circle, startDegrees);
    arc.arcTo(circle, startDegrees, spanDegrees);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arc);
    painter.setBrush(kGlyphColour);
    // Sweeping counter-clockwise from the top, the arc ends at the right-hand side of the
    // circle running upwards on the screen.
    const QPointF end = arc.currentPosition();
    drawArrowHead(painter, end + QPointF(0, -2.5), -M_PI / 2);
}

/// Four heads on a cross: move.
void drawDragGlyph(QPainter &painter)
{
    const qreal reach = 10.0;
    const qreal head = 3.5;
    const QPointF c(kCentre, kCentre);
    painter.setPen(QPen(kGlyphColour, kGlyphWidth * 0.7, Qt::SolidLine, Qt::FlatCap));
    drawArrow(painter, c, c + QPointF(reach, 0), head);
    drawArrow(painter, c, c - QPointF(reach, 0), head);
    drawArrow(painter, c, c + QPointF(0, reach), head);
    drawArrow(painter, c, c - QPointF(0, reach), head);
}

} // namespace

QPixmap Handle::picture(Kind kind)
{
    QPixmap pixmap(kPictureSize, kPictureSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setPen(QPen(kRimColour, kRimWidth));
    painter.setBrush(kDiscColour);
    painter.drawEllipse(QPointF(kCentre, kCentre), kDiscRadius, kDiscRadius);

    painter.setPen(QPen(kGlyphColour, kGlyphWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(kGlyphColour);
    switch (kind) {
    case Kind::Scale:
        drawScaleGlyph(painter);
        break;
    case Kind::Rotate:
        drawRotateGlyph(painter);
        break;
    case Kind::Drag:
        drawDragGlyph(painter);
        break;
    }
    painter.end();
    return pixmap;
}

Handle::Handle(const QPixmap &picture, const QPoint &offset, QGraphicsScene *scene,
               GlimImageObject *owner, Callback callback)
    : QGraphicsPixmapItem(picture), owner_(owner), callback_(callback)
{
    setOffset(offset);
    setFlag(QGraphicsItem::ItemIsMovable);
    setCursor(Qt::PointingHandCursor);
    if (scene != nullptr)
        scene->addItem(this);
}

Handle::~Handle()
{
    if (owner_ != nullptr)
        owner_->forgetHandle(this);
}

void Handle::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    grabOffset_ = scenePos() - event->scenePos();
    event->accept();
}

void Handle::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (owner_ != nullptr && callback_ != nullptr)
        (owner_->*callback_)(event->scenePos() + grabOffset_, event->modifiers());
}
