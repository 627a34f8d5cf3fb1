#pragma once

#include <QColor>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QString>

#include <functional>

/// The common hand of the program's drawn pictures (cv::picture): a near-black ink for outlines,
/// an off-white paper for filled shapes, the mask colours for the masking marks and one blue
/// accent, on a transparent ground. Shared by the files that draw the picture families.
namespace cv::pictures {

constexpr int cursorSide = 32;
constexpr int toolIconSide = 48;
constexpr int windowIconSide = 16;
constexpr int smallIconSide = 32;

inline const QColor ink(20, 20, 20);
inline const QColor paper(250, 250, 250);
inline const QColor metal(120, 130, 140);
inline const QColor accent(60, 120, 200);
inline const QColor deleteRed(220, 30, 30);
inline const QColor blendBlue(40, 70, 230);
inline const QColor keepGrey(150, 150, 150);
inline const QColor eraserGrey(160, 160, 164);

/// Draws one picture; run once, on the GUI thread, the first time its name is asked for.
using Painter = std::function<QPixmap()>;
/// Painters keyed by the picture's resource name in its ":/..." spelling.
using PictureTable = QHash<QString, Painter>;

/// A transparent pixmap of `width` x `height` to draw on.
inline QPixmap blank(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

inline QPixmap blank(int side)
{
    return blank(side, side);
}

/// A paint brush seen from the side, its handle running from the top right down to the metal
/// ferrule whose tip rests at `tip`; drawn over the mark it lays down (48 x 48 tool icons).
inline void drawBrush(QPainter &painter, const QPointF &tip)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(tip + QPointF(18, -18), tip + QPointF(4, -4));
    painter.setPen(QPen(QColor(170, 170, 170), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(tip + QPointF(4, -4), tip);
    painter.restore();
}

} // namespace cv::pictures
