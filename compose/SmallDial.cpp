#include "compose/SmallDial.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <cmath>

namespace {

constexpr int kMinimumWidth = 35;
constexpr int kMinimumHeight = 20;
/// The widget stays at least this many times as wide as it is high.
constexpr double kWidthPerHeight = 1.6;
/// The drawing area's aspect, width to height, and its inverse.
constexpr double kAreaAspect = 1.3;
constexpr double kAreaInverseAspect = 0.7692307692307692;
/// The two turning arrows: start angles and span in sixteenths of a degree.
constexpr int kLeftArcStart = 2440;
constexpr int kRightArcStart = 5320;
constexpr int kArcSpan = 880;
/// Turns of the V-shaped heads at the arc ends, in degrees.
constexpr double kLeftUpperHead = 204.75;
constexpr double kRightUpperHead = 155.25;
constexpr double kRightLowerHead = 24.75;
constexpr double kLeftLowerHead = -24.75;
/// The arrowhead's two strokes run from these points (and mirrored) to its tip at the origin.
constexpr double kHeadHalfWidth = 4;
constexpr double kHeadLength = -6;
/// Where the focus frame sits outside the widget's rectangle.
constexpr int kFocusLeftTop = 2;
constexpr int kFocusRightBottom = 4;

double pi()
{
    return std::acos(-1.0);
}

/// The drawing area: aspect 1.3 : 1, centred in `bounds`.
QRect drawingArea(const QRect &bounds)
{
    const int width = bounds.width();
    const int height = bounds.height();
    if (width > kAreaAspect * height) {
        const int areaWidth = int(kAreaAspect * height);
        return QRect(bounds.left() + int((width - areaWidth) / 2), bounds.top(), areaWidth, height);
    }
    const int areaHeight = int(width * kAreaInverseAspect);
    return QRect(bounds.left(), bounds.top() + int((height - areaHeight) / 2), width, areaHeight);
}

/// The point at mathematical angle `angle` and distance `radius` from `centre` (y grows down).
QPointF polar(const QPointF &centre, double radius, double angle)
{
    return QPointF(centre.x() + radius * std::cos(angle), centre.y() - radius * std::sin(angle));
}

/// A V-shaped arrowhead with its tip at `tip`, turned by `degrees`.
void drawHead(QPainter &painter, const QPointF &tip, double degrees)
{
    painter.save();
    painter.translate(tip);
    painter.rotate(degrees);
    painter.drawLine(QPointF(-kHeadHalfWidth, kHeadLength), QPointF(0, 0));
    painter.drawLine(QPointF(kHeadHalfWidth, kHeadLength), QPointF(0, 0));
    painter.restore();
}

/// The end point of an arc of `rect` at `sixteenths` of a degree.
QPointF arcPoint(const QRectF &rect, int sixteenths)
{
    const double angle = sixteenths / 16.0 * pi() / 180.0;
    return polar(rect.center(), rect.width() / 2, angle);
}

} // namespace

SmallDial::SmallDial(QWidget *parent) : QDial(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize SmallDial::minimumSizeHint() const
{
    return QSize(kMinimumWidth, kMinimumHeight);
}

QSize SmallDial::sizeHint() const
{
    return minimumSizeHint();
}

void SmallDial::resizeEvent(QResizeEvent *event)
{
    setMinimumWidth(int(event->size().height() * kWidthPerHeight));
    QDial::resizeEvent(event);
}

void SmallDial::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = drawingArea(rect());
    const double radius = area.height() / 2.0;
    const QPointF centre = QRectF(rect()).center();

    // Face.
    const QPointF areaCentre = QRectF(area).center();
    const QRectF face(areaCentre.x() - radius, area.top(), area.height(), area.height());
    painter.setPen(palette().color(QPalette::Light));
    if (isEnabled())
        painter.setBrush(palette().brush(QPalette::Button));
    else
        painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(face);

    // Arrow: tip, two wings and the notch opposite the tip.
    const double range = maximum() - minimum();
    const double fraction = range > 0 ? (sliderPosition() - minimum()) / range : 0.0;
    const double angle = 3 * pi() / 2 - 2 * pi() * fraction;
    const QPolygonF arrow(
        {polar(centre, radius, angle), polar(centre, radius, angle + 5 * pi() / 6),
         polar(centre, 2 * radius / 3, angle + pi()), polar(centre, radius, angle - 5 * pi() / 6)});
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Dark));
    painter.drawPolygon(arrow);

    // Turning arrows on the circle whose diameter is the area's width.
    const QRectF arcs(area.left(), areaCentre.y() - area.width() / 2.0, area.width(), area.width());
    painter.setPen(palette().color(QPalette::Dark));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(arcs, kLeftArcStart, kArcSpan);
    painter.drawArc(arcs, kRightArcStart, kArcSpan);
    drawHead(painter, arcPoint(arcs, kLeftArcStart), kLeftUpperHead);
    drawHead(painter, arcPoint(arcs, kLeftArcStart + kArcSpan), kLeftLowerHead);
    drawHead(painter, arcPoint(arcs, kRightArcStart), kRightLowerHead);
    drawHead(painter, arcPoint(arcs, kRightArcStart + kArcSpan), kRightUpperHead);

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect
            = rect().adjusted(-kFocusLeftTop, -kFocusLeftTop, kFocusRightBottom, kFocusRightBottom);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
