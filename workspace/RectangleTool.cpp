/*
 * Drives a rectangle from left-button events, leaving creation, finishing and lookup of the shape
 * to subclasses.
 */
#include "workspace/RectangleTool.h"

#include "model/Rectangle.h"

#include <QMouseEvent>

RectangleTool::RectangleTool(const QString &name, const QIcon &icon, const QString &shortcut,
                             const QString &whatsThis, QObject *actionParent, QWidget *menu,
                             QObject *bar, ToolOptions *optionsHost)
    : GmTool(name, icon, shortcut, whatsThis, actionParent, menu, bar, optionsHost)
{
}

void RectangleTool::mousePress(const QMouseEvent *e, ImagePointF at)
{
    if (e->button() == Qt::LeftButton)
        pressPoint = at;
}

void RectangleTool::mouseMove(const QMouseEvent *e, ImagePointF at)
{
    if (!(e->buttons() & Qt::LeftButton))
        return;
    // The first move only creates the shape at the press point; that move's own position is not
    // applied until the next move.
    if (previousButtonState == Pressed) {
        startShape(pressPoint);
        return;
    }
    if (Rectangle *shape = currentShape())
        shape->dragCornerTo(at);
}

void RectangleTool::mouseRelease(const QMouseEvent *e, ImagePointF at)
{
    // A release is ignored while the base reports the button as already released, so only a
    // gesture that began with a press ends a shape.
    if (e->button() == Qt::LeftButton && previousButtonState != Released)
        finishShape(at);
}
