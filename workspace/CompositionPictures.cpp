#include "workspace/CompositionPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QtMath>

#include <cmath>

namespace cv::pictures {
namespace {

/// One rounded chain link, centred at `centre`, turned 45 degrees.
void drawLink(QPainter &painter, const QPointF &centre)
{
    painter.save();
    painter.translate(centre);
    painter.rotate(-45);
    painter.drawRoundedRect(QRectF(-8, -4, 16, 8), 4, 4);
    painter.restore();
}

/// Two links, overlapping when the chain is whole, apart with a small gap sign when broken.
QPixmap chain(bool solid)
{
    QPixmap pixmap = blank(smallIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(metal, 2.5));
    painter.setBrush(Qt::NoBrush);
    if (solid) {
        drawLink(painter, QPointF(12, 20));
        drawLink(painter, QPointF(20, 12));
    } else {
        drawLink(painter, QPointF(9, 23));
        drawLink(painter, QPointF(23, 9));
        painter.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(13, 13), QPointF(10, 10));
        painter.drawLine(QPointF(19, 19), QPointF(22, 22));
    }
    return pixmap;
}

/// A framed rectangle of the shape's proportions; Custom adds a diagonal double arrow.
enum class Aspect { Landscape, Portrait, Square, Custom };

QPixmap aspect(Aspect kind)
{
    QPixmap pixmap = blank(smallIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 1.5));
    painter.setBrush(paper);
    QRectF frame;
    switch (kind) {
    case Aspect::Landscape:
        frame = QRectF(3.5, 8.5, 25, 15);
        break;
    case Aspect::Portrait:
        frame = QRectF(8.5, 3.5, 15, 25);
        break;
    case Aspect::Square:
    case Aspect::Custom:
        frame = QRectF(5.5, 5.5, 21, 21);
        break;
    }
    if (kind == Aspect::Custom)
        painter.setPen(QPen(ink, 1.5, Qt::DashLine));
    painter.drawRect(frame);
    if (kind == Aspect::Custom) {
        painter.setPen(QPen(accent, 2, Qt::SolidLine, Qt::RoundCap));
        const QPointF from(10, 22), to(22, 10);
        painter.drawLine(from, to);
        for (const auto &[tip, sign] : {std::pair(from, 1.0), std::pair(to, -1.0)}) {
            painter.drawLine(tip, tip + QPointF(0, -5 * sign));
            painter.drawLine(tip, tip + QPointF(5 * sign, 0));
        }
    } else {
        // A small mountain to say "picture".
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        QPainterPath hill;
        hill.moveTo(frame.bottomLeft() + QPointF(2, -2));
        hill.lineTo(frame.center() + QPointF(0, frame.height() * 0.1));
        hill.lineTo(frame.bottomRight() + QPointF(-2, -2));
        hill.closeSubpath();
        painter.drawPath(hill);
    }
    return pixmap;
}

/// The outline of the paint bucket's body and the paint pouring from its lip.
QPainterPath bucketBody()
{
    QPainterPath body;
    body.moveTo(10, 16);
    body.lineTo(34, 16);
    body.lineTo(31, 42);
    body.lineTo(13, 42);
    body.closeSubpath();
    return body;
}

QPainterPath bucketPaint()
{
    QPainterPath paint;
    paint.addEllipse(QRectF(11, 12, 22, 8));
    paint.moveTo(33, 16);
    paint.cubicTo(40, 16, 42, 24, 41, 34);
    paint.cubicTo(40, 38, 37, 38, 37, 34);
    paint.cubicTo(38, 26, 36, 20, 33, 19);
    paint.closeSubpath();
    return paint;
}

QPixmap bucket()
{
    QPixmap pixmap = blank(toolIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 1.5));
    painter.setBrush(metal.lighter(150));
    painter.drawPath(bucketBody());
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(12, 4, 20, 20), 0, 180 * 16);
    painter.setBrush(paper);
    painter.drawPath(bucketPaint());
    return pixmap;
}

/// The part of the bucket picture that shows the colour: the paint.
QPixmap bucketMask()
{
    QPixmap pixmap = blank(toolIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPath(bucketPaint());
    return pixmap;
}

/// A ring with a cross-hair: a gradient end point that reads on light and dark colours.
QPixmap gradientHandle()
{
    QPixmap pixmap = blank(smallIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(smallIconSide / 2.0, smallIconSide / 2.0);
    painter.setPen(QPen(ink, 4));
    painter.drawEllipse(centre, 10, 10);
    painter.setPen(QPen(paper, 2));
    painter.drawEllipse(centre, 10, 10);
    painter.setPen(QPen(ink, 1.5));
    painter.drawLine(centre - QPointF(5, 0), centre + QPointF(5, 0));
    painter.drawLine(centre - QPointF(0, 5), centre + QPointF(0, 5));
    return pixmap;
}

/// The size tool: a frame with arrows out to two of its corners.
QPixmap sizeToolIcon()
{
    QPixmap pixmap = blank(toolIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 2));
    painter.setBrush(paper);
    painter.drawRect(QRectF(10, 14, 28, 20));
    painter.setPen(QPen(accent, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(6, 42), QPointF(42, 6));
    for (const auto &[tip, sign] :
         {std::pair(QPointF(6, 42), 1.0), std::pair(QPointF(42, 6), -1.0)}) {
        painter.drawLine(tip, tip + QPointF(0, -8 * sign));
        painter.drawLine(tip, tip + QPointF(8 * sign, 0));
    }
    return pixmap;
}

/// The background tool: a frame filled with a two-colour gradient behind a small figure.
QPixmap backgroundToolIcon()
{
    QPixmap pixmap = blank(toolIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(QPointF(6, 6), QPointF(42, 42));
    fill.setColorAt(0, accent.lighter(160));
    fill.setColorAt(1, accent.darker(130));
    painter.setPen(QPen(ink, 2));
    painter.setBrush(fill);
    painter.drawRect(QRectF(6, 8, 36, 32));
    painter.setBrush(paper);
    painter.drawEllipse(QRectF(19, 14, 10, 10));
    painter.drawRoundedRect(QRectF(16, 25, 16, 15), 4, 4);
    return pixmap;
}

/// The improve-quality tool: a photograph frame squeezed by two arrows from the sides.
QPixmap compressIcon()
{
    QPixmap pixmap = blank(toolIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 2));
    painter.setBrush(paper);
    painter.drawRect(QRectF(14, 10, 20, 28));
    painter.setBrush(accent);
    painter.drawEllipse(QRectF(19, 15, 10, 10));
    painter.drawRect(QRectF(18, 27, 12, 7));
    painter.setBrush(ink);
    for (const int side : {-1, 1}) {
        const qreal tip = 24 + side * 13;
        const qreal back = 24 + side * 22;
        QPainterPath arrow;
        arrow.moveTo(tip, 24);
        arrow.lineTo(back, 17);
        arrow.lineTo(back, 31);
        arrow.closeSubpath();
        painter.drawPath(arrow);
    }
    return pixmap;
}

/// The small figure that stands for the product in the composition icons: a head over a body.
void drawFigure(QPainter &painter, const QRectF &box)
{
    const qreal headSide = box.width() * 0.6;
    painter.drawEllipse(QRectF(box.center().x() - headSide / 2, box.top(), headSide, headSide));
    const qreal bodyTop = box.top() + headSide * 1.05;
    painter.drawRoundedRect(QRectF(box.left(), bodyTop, box.width(), box.bottom() - bodyTop), 4, 4);
}

/// The sharpen tool: a disc soft on its left half and crisp on its right, split by a dashed line.
QPixmap sharpenIcon()
{
    QPixmap pixmap = blank(toolIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(24, 24);
    constexpr qreal radius = 15;
    // The blurred half: rings that fade out past the disc's edge.
    painter.save();
    painter.setClipRect(QRectF(0, 0, centre.x(), toolIconSide));
    QRadialGradient soft(centre, radius + 6);
    soft.setColorAt(0.0, accent);
    soft.setColorAt(0.55, accent);
    soft.setColorAt(1.0, QColor(accent.red(), accent.green(), accent.blue(), 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(soft);
    painter.drawEllipse(centre, radius + 6, radius + 6);
    painter.restore();
    // The sharp half.
    painter.save();
    painter.setClipRect(QRectF(centre.x(), 0, toolIconSide - centre.x(), toolIconSide));
    painter.setPen(QPen(ink, 2));
    painter.setBrush(accent);
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(paper, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(
        QRectF(centre.x() - radius + 5, centre.y() - radius + 5, 2 * radius - 10, 2 * radius - 10),
        10 * 16, 70 * 16);
    painter.restore();
    painter.setPen(QPen(ink, 1.5, Qt::DashLine));
    painter.drawLine(QPointF(centre.x(), 3), QPointF(centre.x(), toolIconSide - 3));
    return pixmap;
}

/// The shadow tool: a figure standing on the ground, its shadow falling back to the right.
QPixmap shadowIcon()
{
    QPixmap pixmap = blank(toolIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF figure(8, 8, 16, 34);
    // The cast shadow: a slanted band from the figure's feet, fading with distance.
    QLinearGradient fade(QPointF(16, 42), QPointF(44, 22));
    fade.setColorAt(0.0, QColor(20, 20, 20, 170));
    fade.setColorAt(1.0, QColor(20, 20, 20, 30));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fade);
    QPainterPath shadow;
    shadow.moveTo(figure.left() + 2, figure.bottom());
    shadow.lineTo(figure.right(), figure.bottom());
    shadow.lineTo(46, 27);
    shadow.cubicTo(47, 22, 42, 20, 38, 23);
    shadow.closeSubpath();
    painter.drawPath(shadow);
    painter.setPen(QPen(ink, 1.5));
    painter.drawLine(QPointF(3, figure.bottom()), QPointF(45, figure.bottom()));
    painter.setBrush(accent);
    drawFigure(painter, figure);
    return pixmap;
}

/// A five-pointed star of outer radius `radius` around `centre`.
QPolygonF star(const QPointF &centre, qreal radius)
{
    QPolygonF points;
    constexpr int tips = 5;
    for (int i = 0; i < 2 * tips; ++i) {
        const qreal r = i % 2 == 0 ? radius : radius * 0.42;
        const qreal angle = -M_PI / 2 + i * M_PI / tips;
        points << centre + QPointF(std::cos(angle) * r, std::sin(angle) * r);
    }
    return points;
}

/// The logo tool: a picture with a round badge set on its corner.
QPixmap importLogoIcon()
{
    QPixmap pixmap = blank(toolIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(5, 7, 30, 26);
    painter.setPen(QPen(ink, 2));
    painter.setBrush(paper);
    painter.drawRect(frame);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent.lighter(140));
    QPainterPath hill;
    hill.moveTo(frame.bottomLeft() + QPointF(2, -2));
    hill.lineTo(frame.center() + QPointF(-3, -1));
    hill.lineTo(frame.bottomRight() + QPointF(-2, -2));
    hill.closeSubpath();
    painter.drawPath(hill);
    const QPointF badge(33, 33);
    painter.setPen(QPen(ink, 2));
    painter.setBrush(accent);
    painter.drawEllipse(badge, 11, 11);
    painter.setPen(Qt::NoPen);
    painter.setBrush(paper);
    painter.drawPolygon(star(badge, 7.5));
    return pixmap;
}

/// The highlight brush: a brush laying down a glow with a few rays around it.
QPixmap highlightBrushIcon()
{
    QPixmap pixmap = blank(toolIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(18, 30);
    QRadialGradient glow(centre, 14);
    glow.setColorAt(0.0, QColor(255, 255, 255));
    glow.setColorAt(0.45, QColor(255, 226, 110));
    glow.setColorAt(1.0, QColor(255, 200, 40, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, 14, 14);
    painter.setPen(QPen(QColor(215, 150, 10), 2, Qt::SolidLine, Qt::RoundCap));
    for (int ray = 0; ray < 8; ++ray) {
        const qreal angle = M_PI / 8 + ray * M_PI / 4;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(centre + direction * 9, centre + direction * 15);
    }
    painter.setPen(QPen(ink, 1.5));
    painter.setBrush(QColor(255, 236, 150));
    painter.drawEllipse(centre, 5, 5);
    drawBrush(painter, QPointF(24, 24));
    return pixmap;
}

/// The highlight brush's cursor (11 x 11, hot spot at its centre): a ring that reads on light and
/// dark colours.
QPixmap highlightCursor()
{
    constexpr int side = 11;
    QPixmap pixmap = blank(side);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(1.5, 1.5, side - 3, side - 3);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawEllipse(ring);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawEllipse(ring);
    return pixmap;
}

/// What a canvas handle does when dragged.
enum class HandleKind { Scale, Rotate, Drag };

constexpr int kHandleSide = smallIconSide;

// Every handle is a white disc with a dark rim (readable on light and dark backgrounds) and a
// dark blue glyph for its action.
const QColor kDiscColour(255, 255, 255, 230);
const QColor kRimColour(40, 40, 40);
const QColor kGlyphColour(20, 60, 150);
constexpr qreal kCentre = kHandleSide / 2.0;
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

/// A canvas handle: the disc and the glyph of its action (32 x 32).
QPixmap handlePicture(HandleKind kind)
{
    QPixmap pixmap(kHandleSide, kHandleSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setPen(QPen(kRimColour, kRimWidth));
    painter.setBrush(kDiscColour);
    painter.drawEllipse(QPointF(kCentre, kCentre), kDiscRadius, kDiscRadius);

    painter.setPen(QPen(kGlyphColour, kGlyphWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(kGlyphColour);
    switch (kind) {
    case HandleKind::Scale:
        drawScaleGlyph(painter);
        break;
    case HandleKind::Rotate:
        drawRotateGlyph(painter);
        break;
    case HandleKind::Drag:
        drawDragGlyph(painter);
        break;
    }
    painter.end();
    return pixmap;
}

} // namespace

PictureTable compositionPictures()
{
    return {
        {QStringLiteral(":/glim/chain_solid.png"), [] { return chain(true); }},
        {QStringLiteral(":/glim/chain_broken.png"), [] { return chain(false); }},
        {QStringLiteral(":/glim/aspect_landscape.png"), [] { return aspect(Aspect::Landscape); }},
        {QStringLiteral(":/glim/aspect_portrait.png"), [] { return aspect(Aspect::Portrait); }},
        {QStringLiteral(":/glim/aspect_square.png"), [] { return aspect(Aspect::Square); }},
        {QStringLiteral(":/glim/aspect_custom.png"), [] { return aspect(Aspect::Custom); }},
        {QStringLiteral(":/images/paintbucket.png"), [] { return bucket(); }},
        {QStringLiteral(":/images/paintbucket_mask.png"), [] { return bucketMask(); }},
        {QStringLiteral(":/images/handle_gradient.png"), [] { return gradientHandle(); }},
        {QStringLiteral(":/images/tool_image_size.png"), [] { return sizeToolIcon(); }},
        {QStringLiteral(":/images/tool_background.png"), [] { return backgroundToolIcon(); }},
        {QStringLiteral(":/images/tool_compress.png"), [] { return compressIcon(); }},
        {QStringLiteral(":/images/tool_sharpen_image.png"), [] { return sharpenIcon(); }},
        {QStringLiteral(":/images/tool_shadow.png"), [] { return shadowIcon(); }},
        {QStringLiteral(":/images/tool_import_logo.png"), [] { return importLogoIcon(); }},
        {QStringLiteral(":/images/tool_highlight_brush.png"), [] { return highlightBrushIcon(); }},
        {QStringLiteral(":/glim/cursor_highlight.png"), [] { return highlightCursor(); }},
        {QStringLiteral(":/glim/handle_scale.png"),
         [] { return handlePicture(HandleKind::Scale); }},
        {QStringLiteral(":/glim/handle_rotate.png"),
         [] { return handlePicture(HandleKind::Rotate); }},
        {QStringLiteral(":/glim/handle_drag.png"), [] { return handlePicture(HandleKind::Drag); }},
    };
}

} // namespace cv::pictures
