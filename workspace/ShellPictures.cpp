#include "workspace/ShellPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace cv::pictures {
namespace {

/// Undo turns back to the left; Redo is its mirror image.
enum class Turn { Back, Forward };

/// A thick arrow bending over from the lower right to point left (Back) or, mirrored, right.
QPixmap turnArrow(Turn turn)
{
    QPixmap pixmap = blank(toolIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (turn == Turn::Forward) {
        painter.translate(toolIconSide, 0);
        painter.scale(-1, 1);
    }
    QPainterPath shaft;
    shaft.moveTo(38, 40);
    shaft.cubicTo(42, 26, 34, 17, 17, 18);
    // An outlined stroke: the ink a little wider under the accent.
    painter.setPen(QPen(ink, 9, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(shaft);
    painter.setPen(QPen(accent, 5.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(shaft);
    const QPolygonF head({QPointF(5, 18), QPointF(19, 7), QPointF(19, 29)});
    painter.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(accent);
    painter.drawPolygon(head);
    return pixmap;
}

/// Save: a diskette with its metal shutter and a paper label.
QPixmap saveIcon()
{
    QPixmap pixmap = blank(toolIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 2));
    painter.setBrush(accent);
    QPainterPath body;
    body.moveTo(7, 7);
    body.lineTo(36, 7);
    body.lineTo(41, 12);
    body.lineTo(41, 41);
    body.lineTo(7, 41);
    body.closeSubpath();
    painter.drawPath(body);
    painter.setBrush(metal.lighter(150));
    painter.drawRect(QRectF(14, 7, 19, 12));
    painter.setBrush(ink);
    painter.drawRect(QRectF(27, 9.5, 3, 7));
    painter.setBrush(paper);
    painter.drawRect(QRectF(12, 25, 24, 16));
    painter.setPen(QPen(keepGrey, 1.5));
    painter.drawLine(QPointF(15, 30), QPointF(33, 30));
    painter.drawLine(QPointF(15, 35), QPointF(33, 35));
    return pixmap;
}

/// A four-pointed sparkle: something made clean.
void drawSparkle(QPainter &painter, const QPointF &centre, qreal radius)
{
    QPolygonF points;
    for (int i = 0; i < 8; ++i) {
        const qreal r = i % 2 == 0 ? radius : radius * 0.28;
        const qreal angle = -M_PI / 2 + i * M_PI / 4;
        points << centre + QPointF(std::cos(angle) * r, std::sin(angle) * r);
    }
    painter.setPen(QPen(ink, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(255, 226, 110));
    painter.drawPolygon(points);
}

/// What a clean command tidies: every status, one status, or the last selection only.
enum class Clean { All, Keep, Delete, Blend, Last };

/// A clean command: a marked region with stray specks around it and a sparkle over it.
QPixmap cleanIcon(Clean kind)
{
    QPixmap pixmap = blank(toolIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = {deleteRed, blendBlue, keepGrey};
    QColor colour = keepGrey;
    if (kind == Clean::Delete)
        colour = deleteRed;
    else if (kind == Clean::Blend)
        colour = blendBlue;
    else if (kind == Clean::Last)
        colour = accent;

    QPainterPath region;
    region.moveTo(10, 26);
    region.cubicTo(8, 14, 22, 10, 28, 18);
    region.cubicTo(34, 24, 36, 36, 24, 40);
    region.cubicTo(14, 43, 11, 34, 10, 26);
    if (kind == Clean::All) {
        // Three statuses side by side within the one region.
        const QRectF bounds = region.boundingRect();
        const qreal bandWidth = bounds.width() / 3;
        for (int band = 0; band < 3; ++band) {
            painter.save();
            painter.setClipRect(
                QRectF(bounds.left() + band * bandWidth, 0, bandWidth, toolIconSide));
            painter.setPen(Qt::NoPen);
            painter.setBrush(colours[band]);
            painter.drawPath(region);
            painter.restore();
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ink, 1.5));
    } else if (kind == Clean::Last) {
        painter.setBrush(QColor(colour.red(), colour.green(), colour.blue(), 70));
        painter.setPen(QPen(colour, 2, Qt::DashLine));
    } else {
        painter.setBrush(colour);
        painter.setPen(QPen(ink, 1.5));
    }
    painter.drawPath(region);

    const QPointF specks[] = {{38, 38}, {42, 28}, {6, 42}, {20, 6}};
    painter.setPen(Qt::NoPen);
    int index = 0;
    for (const QPointF &speck : specks) {
        painter.setBrush(kind == Clean::All ? colours[index++ % 3] : colour);
        painter.drawEllipse(speck, 2.3, 2.3);
    }
    drawSparkle(painter, QPointF(36, 12), 10);
    return pixmap;
}

/// Create Cut-out: a pair of scissors cutting along a dashed line.
QPixmap cutOutIcon()
{
    QPixmap pixmap = blank(toolIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(accent, 2, Qt::DashLine));
    painter.drawLine(QPointF(4, 45), QPointF(45, 45));
    const QPointF pivot(25, 22);
    const QPointF tips[] = {{44, 5}, {45, 22}};
    const QPointF rings[] = {{11, 35}, {10, 21}};
    for (int blade = 0; blade < 2; ++blade) {
        // The blade: a thin wedge from the pivot to its tip.
        const QPointF along = tips[blade] - pivot;
        const QPointF across = QPointF(-along.y(), along.x()) / std::hypot(along.x(), along.y());
        painter.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(metal.lighter(160));
        painter.drawPolygon(QPolygonF(
            {pivot + across * 3.0, tips[blade], pivot - across * 3.0, pivot - along * 0.25}));
        // The handle: a shank back to a finger ring.
        painter.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(pivot, rings[blade]);
        painter.setPen(QPen(ink, 2));
        painter.setBrush(accent);
        painter.drawEllipse(rings[blade], 6, 6);
        painter.setBrush(paper);
        painter.drawEllipse(rings[blade], 3, 3);
    }
    painter.setBrush(ink);
    painter.drawEllipse(pivot, 1.8, 1.8);
    return pixmap;
}

} // namespace

PictureTable shellPictures()
{
    return {
        {QStringLiteral(":/images/stock_undo.png"), [] { return turnArrow(Turn::Back); }},
        {QStringLiteral(":/images/stock_redo.png"), [] { return turnArrow(Turn::Forward); }},
        {QStringLiteral(":/glim/tool_save.png"), [] { return saveIcon(); }},
        {QStringLiteral(":/images/tool_filter_clean_all.png"),
         [] { return cleanIcon(Clean::All); }},
        {QStringLiteral(":/images/tool_filter_clean_keep.png"),
         [] { return cleanIcon(Clean::Keep); }},
        {QStringLiteral(":/images/tool_filter_clean_delete.png"),
         [] { return cleanIcon(Clean::Delete); }},
        {QStringLiteral(":/images/tool_filter_clean_complex.png"),
         [] { return cleanIcon(Clean::Blend); }},
        {QStringLiteral(":/images/tool_filter_clean_last.png"),
         [] { return cleanIcon(Clean::Last); }},
        {QStringLiteral(":/images/tool_cmd_mask.png"), [] { return cutOutIcon(); }},
    };
}

} // namespace cv::pictures
