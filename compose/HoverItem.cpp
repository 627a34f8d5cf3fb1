/*
 * A movable picture handle, centred on its own position, that has its BackgroundTool repaint the
 * background after each drag step and after the release.
 */
#include "compose/HoverItem.h"

#include "compose/BackgroundTool.h"

#include <QCursor>

namespace {

/// Above every other item of the composition scene.
constexpr qreal kHandleZ = 500;

} // namespace

HoverItem::HoverItem(const QPixmap &pixmap, BackgroundTool *tool)
    : QGraphicsPixmapItem(pixmap), tool(tool)
{
    // Halving each side puts the picture's centre on pos(): a 40 x 20 picture is drawn from (-20,
    // -10).
    setOffset(-pixmap.width() / 2.0, -pixmap.height() / 2.0);
    setFlags(QGraphicsItem::ItemIsMovable);
    setZValue(kHandleZ);
    setCursor(Qt::PointingHandCursor);
}

void HoverItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // The base class moves the item first, so updateBackground() sees the new position.
    QGraphicsPixmapItem::mouseMoveEvent(event);
    tool->updateBackground();
}

void HoverItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsPixmapItem::mouseReleaseEvent(event);
    tool->updateBackground();
}
