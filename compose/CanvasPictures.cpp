/*
 * Draws the composition's icons with QPainter instead of loading them from files, and serves them
 * by resource path. canvasPicture brings the path to its ":/" form, returns a pixmap it has
 * already drawn, else looks up a drawing function in a fixed table, runs it once and keeps the
 * result; a path not in the table goes to cv::picture on every call. canvasBitmap builds on
 * canvasPicture to give the picture's mask. The table and the cache are function-local statics
 * shared by every caller, which ties both functions to one thread.
 */
#include "compose/CanvasPictures.h"

#include "workspace/Pictures.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace cv {
namespace {

// The 32 px side serves the chain, shape and handle pictures; every coordinate in those drawings
// assumes it, just as the bucket's (up to x 42, y 42) assume the 48 px side.
constexpr int kIconSide = 32;
constexpr int kToolIconSide = 48;
constexpr int kBucketSide = 48;
const QColor kInk(20, 20, 20);
const QColor kPaper(250, 250, 250);
const QColor kMetal(120, 130, 140);
const QColor kAccent(60, 120, 200);

// A QPixmap of a given size starts with undefined contents, so it is filled transparent before
// anything is drawn on it.
QPixmap blank(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

/// One rounded chain link, centred at `centre`, turned 45 degrees.
void drawLink(QPainter &painter, const QPointF &centre)
{
    // Saving and restoring keeps the translation and rotation of one link from adding up with the
    // next. The 16 x 8 rectangle with radius 4 has fully rounded ends.
    painter.save();
    painter.translate(centre);
    painter.rotate(-45);
    painter.drawRoundedRect(QRectF(-8, -4, 16, 8), 4, 4);
    painter.restore();
}

/// Two links, overlapping when the chain is whole, apart with a small gap sign when broken.
QPixmap chain(bool solid)
{
    QPixmap pixmap = blank(kIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kMetal, 2.5));
    painter.setBrush(Qt::NoBrush);
    // Solid: the centres (12,20) and (20,12) are about 11.3 px apart along the turned axis, less
    // than the 16 px link, so the links overlap. Broken: (9,23) and (23,9) are about 19.8 px
    // apart, leaving a gap of about 3.8 px, marked by two short strokes on either side of (16,16).
    if (solid) {
        drawLink(painter, QPointF(12, 20));
        drawLink(painter, QPointF(20, 12));
    } else {
        drawLink(painter, QPointF(9, 23));
        drawLink(painter, QPointF(23, 9));
        painter.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(13, 13), QPointF(10, 10));
        painter.drawLine(QPointF(19, 19), QPointF(22, 22));
    }
    return pixmap;
}

/// A framed rectangle of the shape's proportions; Custom adds a diagonal double arrow.
enum class Aspect { Landscape, Portrait, Square, Custom };

QPixmap aspect(Aspect kind)
{
    QPixmap pixmap = blank(kIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kInk, 1.5));
    painter.setBrush(kPaper);
    QRectF frame;
    switch (kind) {
    case Aspect::Landscape:
        // Each frame is centred on (16,16): for Landscape, 3.5 + 25 / 2 = 16 and 8.5 + 15 / 2 =
        // 16.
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
    // The dash is set before the frame is drawn, and the arrow below replaces it with a solid pen,
    // so only the frame of Custom is dashed.
    if (kind == Aspect::Custom)
        painter.setPen(QPen(kInk, 1.5, Qt::DashLine));
    painter.drawRect(frame);
    if (kind == Aspect::Custom) {
        painter.setPen(QPen(kAccent, 2, Qt::SolidLine, Qt::RoundCap));
        const QPointF from(10, 22), to(22, 10);
        painter.drawLine(from, to);
        // At `from` (10,22) the barbs run up and right, at `to` (22,10) down and left, so both
        // ends of the diagonal get an arrowhead.
        for (const auto &[tip, sign] : {std::pair(from, 1.0), std::pair(to, -1.0)}) {
            painter.drawLine(tip, tip + QPointF(0, -5 * sign));
            painter.drawLine(tip, tip + QPointF(5 * sign, 0));
        }
    } else {
        // A small mountain to say "picture".
        painter.setPen(Qt::NoPen);
        painter.setBrush(kAccent);
        // A triangle inset 2 px from the frame's bottom corners with its peak a tenth of the frame
        // height below the centre; for Landscape the peak sits at y 16 + 1.5 = 17.5.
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
    // A trapezoid 24 px wide at the rim (y 16), narrowing to 18 px at the bottom (y 42).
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
    // The ellipse is the paint's surface at the rim; the second subpath is the stream leaving the
    // lip at (33,16), running down to about y 38 and back.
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
    QPixmap pixmap = blank(kBucketSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kInk, 1.5));
    painter.setBrush(kMetal.lighter(150));
    painter.drawPath(bucketBody());
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, so 0 to 180 * 16 is the upper half circle: the handle,
    // ending at y 14 just above the rim.
    painter.drawArc(QRectF(12, 4, 20, 20), 0, 180 * 16);
    // The paint is drawn last so that it covers the body. bucketMask fills the same path, so the
    // mask matches exactly the area painted here.
    painter.setBrush(kPaper);
    painter.drawPath(bucketPaint());
    return pixmap;
}

/// The part of the bucket picture that shows the colour: the paint.
QPixmap bucketMask()
{
    QPixmap pixmap = blank(kBucketSide);
    QPainter painter(&pixmap);
    // Without antialiasing every pixel of the paint is either fully covered or left transparent,
    // so the mask has no half-opaque edge.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPath(bucketPaint());
    return pixmap;
}

/// A ring with a cross-hair: a gradient end point that reads on light and dark colours.
QPixmap gradientHandle()
{
    QPixmap pixmap = blank(kIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(kIconSide / 2.0, kIconSide / 2.0);
    // The 4 px dark ring under the 2 px light ring leaves a dark edge of 1 px on each side of a
    // light core.
    painter.setPen(QPen(kInk, 4));
    painter.drawEllipse(centre, 10, 10);
    painter.setPen(QPen(kPaper, 2));
    painter.drawEllipse(centre, 10, 10);
    painter.setPen(QPen(kInk, 1.5));
    painter.drawLine(centre - QPointF(5, 0), centre + QPointF(5, 0));
    painter.drawLine(centre - QPointF(0, 5), centre + QPointF(0, 5));
    return pixmap;
}

/// The size tool: a frame with arrows out to two of its corners.
QPixmap sizeToolIcon()
{
    QPixmap pixmap = blank(kToolIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kInk, 2));
    painter.setBrush(kPaper);
    painter.drawRect(QRectF(10, 14, 28, 20));
    painter.setPen(QPen(kAccent, 3, Qt::SolidLine, Qt::RoundCap));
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
    QPixmap pixmap = blank(kToolIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(QPointF(6, 6), QPointF(42, 42));
    fill.setColorAt(0, kAccent.lighter(160));
    fill.setColorAt(1, kAccent.darker(130));
    painter.setPen(QPen(kInk, 2));
    painter.setBrush(fill);
    painter.drawRect(QRectF(6, 8, 36, 32));
    painter.setBrush(kPaper);
    painter.drawEllipse(QRectF(19, 14, 10, 10));
    painter.drawRoundedRect(QRectF(16, 25, 16, 15), 4, 4);
    return pixmap;
}

using Painter = std::function<QPixmap()>;

// Built once, on the first call. The keys are in ":/" form because canvasPicture normalises the
// path before it looks here.
const QHash<QString, Painter> &drawnPictures()
{
    static const QHash<QString, Painter> pictures = {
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
    };
    return pictures;
}

/// ":name" and ":/name" name the same resource.
QString normalised(const QString &path)
{
    // ":images/a.png" becomes ":/images/a.png"; ":/images/a.png" and paths without a leading ':'
    // come back unchanged.
    if (path.startsWith(QLatin1Char(':')) && !path.startsWith(QLatin1String(":/")))
        return QStringLiteral(":/") + path.mid(1);
    return path;
}

} // namespace

QPixmap canvasPicture(const QString &path)
{
    // Holds only pictures drawn here; a path served by cv::picture is never stored, and that call
    // gets the path as the caller wrote it.
    static QHash<QString, QPixmap> drawn;
    const QString key = normalised(path);
    const auto cached = drawn.constFind(key);
    if (cached != drawn.constEnd())
        return cached.value();
    const auto painter = drawnPictures().constFind(key);
    if (painter == drawnPictures().constEnd())
        return picture(path);
    // Calls the stored drawing function; each picture is drawn at most once, since the result is
    // cached at once.
    const QPixmap pixmap = painter.value()();
    drawn.insert(key, pixmap);
    return pixmap;
}

QBitmap canvasBitmap(const QString &path)
{
    const QPixmap pixmap = canvasPicture(path);
    // A null picture yields an empty bitmap instead of asking a null pixmap for its mask.
    return pixmap.isNull() ? QBitmap() : QBitmap(pixmap.mask());
}

} // namespace cv
