#pragma once

#include <QPointF>

class QMouseEvent;

/// A tool that paints on the composition canvas itself. While such a tool is current, the
/// composition view hands it every press and release and each move with exactly the left button
/// held, with the event's viewport position mapped to the scene, instead of delivering them to
/// the canvas items (other moves and double clicks still reach the items). Implemented beside
/// GmTool by the tool class.
///
/// GUI thread only.
class CanvasBrush
{
public:
    virtual ~CanvasBrush() = default;

    virtual void canvasPress(const QMouseEvent *event, QPointF scenePoint) = 0;
    virtual void canvasMove(const QMouseEvent *event, QPointF scenePoint) = 0;
    virtual void canvasRelease(const QMouseEvent *event, QPointF scenePoint) = 0;

protected:
    CanvasBrush() = default;
    CanvasBrush(const CanvasBrush &) = default;
    CanvasBrush &operator=(const CanvasBrush &) = default;
};
