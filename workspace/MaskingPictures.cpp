/*
 * Draws the masking workspace's cursors and its tool, window and button icons in code with
 * QPainter, sized and coloured from PictureStyle's shared constants and helpers. maskingPictures
 * ties each resource path to a lambda that draws its picture, so nothing is painted until the
 * caller invokes an entry. The helpers build on one another: drawLens serves both lens cursors and
 * lens icons, and hand serves the hand cursors and, scaled, the pan icon.
 */
#include "workspace/MaskingPictures.h"

#include "workspace/PictureStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace cv::pictures {
namespace {

/// A white hand with a dark outline: fingers spread when open, curled when grabbing.
QPixmap hand(bool grabbing)
{
    QPixmap pixmap = blank(cursorSide, cursorSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 1.2));
    painter.setBrush(paper);
    // Open fingers start at y 5, curled ones at y 10; the height fingerLength + 6 ends every
    // finger at y 20, inside the palm.
    const int fingerLength = grabbing ? 4 : 9;
    for (int finger = 0; finger < 4; ++finger) {
        const double x = 9 + finger * 4;
        painter.drawRoundedRect(QRectF(x, 14 - fingerLength, 4, fingerLength + 6), 2, 2);
    }
    // The palm (y 13 to 25) is drawn after the fingers, so its paper fill hides their lower ends
    // and leaves only the tips outlined.
    painter.drawRoundedRect(QRectF(8, 13, 17, 12), 4, 4);
    // The thumb.
    painter.drawRoundedRect(QRectF(grabbing ? 5 : 3, 15, 7, 4), 2, 2);
    return pixmap;
}

/// A magnifying glass with a plus, a minus or a bar across (unavailable).
enum class Lens { ZoomIn, ZoomOut, Unavailable };

void drawLens(QPainter &painter, const QPointF &centre, double radius, Lens kind, double stroke)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The handle goes first with a pen 1.8 times as thick; it starts 0.7 radius out on both axes
    // (0.99 radius away), so the filled lens drawn next covers its inner end.
    painter.setPen(QPen(ink, stroke * 1.8, Qt::SolidLine, Qt::RoundCap));
    const QPointF handleStart = centre + QPointF(radius * 0.7, radius * 0.7);
    painter.drawLine(handleStart, handleStart + QPointF(radius * 0.9, radius * 0.9));
    painter.setPen(QPen(ink, stroke));
    painter.setBrush(paper);
    painter.drawEllipse(centre, radius, radius);
    // Every kind gets the horizontal arm, making a minus; ZoomIn adds the vertical arm for a plus,
    // Unavailable a red diagonal from lower left to upper right.
    const double arm = radius * 0.55;
    painter.setPen(QPen(ink, stroke));
    painter.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
    if (kind == Lens::ZoomIn)
        painter.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
    if (kind == Lens::Unavailable) {
        painter.setPen(QPen(QColor(200, 30, 30), stroke));
        painter.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
    }
}

QPixmap lensCursor(Lens kind)
{
    QPixmap pixmap = blank(cursorSide, cursorSide);
    QPainter painter(&pixmap);
    // Fixed cursor geometry: centre (10, 14), radius 7, so the handle ends at about (21.2, 25.2).
    drawLens(painter, QPointF(10, 14), 7, kind, 1.5);
    return pixmap;
}

QPixmap lensIcon(int side, Lens kind = Lens::ZoomIn)
{
    QPixmap pixmap = blank(side, side);
    QPainter painter(&pixmap);
    // Everything scales with side: for 32, centre (12.8, 12.8), radius 8.64, stroke 2, handle pen
    // 3.6.
    drawLens(painter, QPointF(side * 0.4, side * 0.4), side * 0.27, kind, side / 16.0);
    return pixmap;
}

/// The cut-out viewer's size buttons: a filled square of `step` (1 small to 3 large) in a frame.
QPixmap viewSizeIcon(int step)
{
    constexpr int steps = 3;
    QPixmap pixmap = blank(windowIconSide, windowIconSide);
    QPainter painter(&pixmap);
    painter.setPen(QPen(ink, 1));
    painter.setBrush(Qt::NoBrush);
    // The 0.5 offset and width minus 1 keep the 1-pixel frame's outer edge on the pixmap border.
    painter.drawRect(QRectF(0.5, 0.5, windowIconSide - 1, windowIconSide - 1));
    // Integer division; with a 16-pixel side, steps 1, 2 and 3 give 6, 9 and 12.
    const int side = 4 + (windowIconSide - 8) * step / steps;
    // The square's bottom-left stays 2 pixels in from the frame's corner, so larger steps grow it
    // up and right.
    painter.fillRect(QRect(2, windowIconSide - 2 - side, side, side), QColor(60, 120, 200));
    return pixmap;
}

QPixmap panIcon()
{
    QPixmap pixmap = blank(toolIconSide, toolIconSide);
    QPainter painter(&pixmap);
    // Draws the cursor-sized hand into the full icon rectangle, scaling it when the two sides
    // differ.
    painter.drawPixmap(QRect(0, 0, toolIconSide, toolIconSide), hand(false));
    return pixmap;
}

/// The cut-out viewer's icon: a picture frame holding a small figure.
QPixmap viewerIcon()
{
    QPixmap pixmap = blank(windowIconSide, windowIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 1));
    painter.setBrush(paper);
    painter.drawRect(QRectF(1.5, 2.5, 13, 11));
    painter.setBrush(QColor(60, 120, 200));
    painter.drawEllipse(QRectF(5.5, 4.5, 5, 5));
    painter.drawRect(QRectF(4.5, 9.5, 7, 3));
    return pixmap;
}

/// How a brush icon shows its mark: a solid dab, a dab flooding outwards, or an eraser block.
enum class Mark { Dab, Flood, Eraser };

/// A brush tool's icon: a paint brush laying down its mark in the mask colour.
QPixmap brushIcon(const QColor &colour, Mark mark)
{
    QPixmap pixmap = blank(toolIconSide, toolIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 1.5));
    // Flood circles the dab with a dashed ring in the mark colour around the same centre (18, 30),
    // 15 by 13 against the dab's 9 by 8; the ink pen is restored afterwards.
    if (mark == Mark::Flood) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colour, 2, Qt::DashLine));
        painter.drawEllipse(QPointF(18, 30), 15, 13);
        painter.setPen(QPen(ink, 1.5));
    }
    // The mark, filled in the colour with the ink outline: an eraser block 22 by 14 or the dab
    // ellipse.
    painter.setBrush(colour);
    if (mark == Mark::Eraser)
        painter.drawRoundedRect(QRectF(6, 24, 22, 14), 3, 3);
    else
        painter.drawEllipse(QPointF(18, 30), 9, 8);
    // Drawn last, so the brush lies over the mark.
    drawBrush(painter, QPointF(24, 24));
    return pixmap;
}

/// The edge-finding tool's icon: a jagged segment edge between two shaded regions.
QPixmap edgeFindingIcon()
{
    QPixmap pixmap = blank(toolIconSide, toolIconSide);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPolygonF edge({QPointF(14, 4), QPointF(22, 14), QPointF(16, 22), QPointF(26, 30),
                          QPointF(20, 38), QPointF(30, 44)});
    // Closing the edge via (4, 44) and (4, 4) gives the region left of it, filled grey with no
    // outline.
    QPolygonF left = edge;
    left << QPointF(4, 44) << QPointF(4, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(150, 150, 150));
    painter.drawPolygon(left);
    // The blue edge goes on top, with round caps and joins so its corners stay smooth at width 3.
    painter.setPen(QPen(QColor(30, 60, 230), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(edge);
    return pixmap;
}

/// The edge-blending tool's icon: a soft band from the kept object into deleted background.
QPixmap edgeBlendingIcon()
{
    QPixmap pixmap = blank(toolIconSide, toolIconSide);
    QPainter painter(&pixmap);
    // The gradient runs across x 8 to 40 while the rectangle spans 6 to 42; under the default pad
    // spread the end colours fill the strips outside, and the right end is red at alpha 60.
    QLinearGradient band(QPointF(8, 0), QPointF(40, 0));
    band.setColorAt(0.0, QColor(150, 150, 150));
    band.setColorAt(0.5, blendBlue);
    band.setColorAt(1.0, QColor(220, 30, 30, 60));
    painter.setPen(QPen(ink, 1.5));
    painter.setBrush(band);
    painter.drawRect(QRectF(6, 12, 36, 24));
    return pixmap;
}

} // namespace

PictureTable maskingPictures()
{
    // Both the :/images and :/glim paths of the two edge tools map to the same drawing, and the
    // lens entries differ only in side and kind.
    return {
        {QStringLiteral(":/images/curs_data_handopen.png"), [] { return hand(false); }},
        {QStringLiteral(":/images/curs_data_handgrab.png"), [] { return hand(true); }},
        {QStringLiteral(":/images/curs_data_zoomin.png"), [] { return lensCursor(Lens::ZoomIn); }},
        {QStringLiteral(":/images/curs_data_zoomout.png"),
         [] { return lensCursor(Lens::ZoomOut); }},
        {QStringLiteral(":/images/curs_data_zoomunavailable.png"),
         [] { return lensCursor(Lens::Unavailable); }},
        {QStringLiteral(":/images/tool_image_pan.png"), [] { return panIcon(); }},
        {QStringLiteral(":/images/tool_edge_finding.png"), [] { return edgeFindingIcon(); }},
        {QStringLiteral(":/glim/tool_edge_finding.png"), [] { return edgeFindingIcon(); }},
        {QStringLiteral(":/images/tool_edge_blending.png"), [] { return edgeBlendingIcon(); }},
        {QStringLiteral(":/glim/tool_edge_blending.png"), [] { return edgeBlendingIcon(); }},
        {QStringLiteral(":/images/tool_image_zoom.png"), [] { return lensIcon(toolIconSide); }},
        {QStringLiteral(":/images/stock_zoom-in.png"),
         [] { return lensIcon(toolIconSide, Lens::ZoomIn); }},
        {QStringLiteral(":/images/stock_zoom-out.png"),
         [] { return lensIcon(toolIconSide, Lens::ZoomOut); }},
        {QStringLiteral(":/images/navigator_icon.png"), [] { return lensIcon(windowIconSide); }},
        {QStringLiteral(":/images/viewer_icon.png"), [] { return viewerIcon(); }},
        {QStringLiteral(":/images/tool_delete_exact.png"),
         [] { return brushIcon(deleteRed, Mark::Dab); }},
        {QStringLiteral(":/images/tool_delete_local.png"),
         [] { return brushIcon(deleteRed, Mark::Flood); }},
        {QStringLiteral(":/images/tool_complex_exact.png"),
         [] { return brushIcon(blendBlue, Mark::Dab); }},
        {QStringLiteral(":/images/tool_erase_exact.png"),
         [] { return brushIcon(eraserGrey, Mark::Eraser); }},
        {QStringLiteral(":/images/nav_zoom_in.png"),
         [] { return lensIcon(windowIconSide, Lens::ZoomIn); }},
        {QStringLiteral(":/images/nav_zoom_out.png"),
         [] { return lensIcon(windowIconSide, Lens::ZoomOut); }},
        {QStringLiteral(":/images/progress_size1.png"), [] { return viewSizeIcon(1); }},
        {QStringLiteral(":/images/progress_size2.png"), [] { return viewSizeIcon(2); }},
        {QStringLiteral(":/images/progress_size3.png"), [] { return viewSizeIcon(3); }},
    };
}

} // namespace cv::pictures
