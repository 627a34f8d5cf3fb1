#pragma once

#include "model/ImagePointF.h"
#include "workspace/GmTool.h"

class Rectangle;

/// A tool that turns the canvas's left-button gestures into a rectangle: the press remembers its
/// point, the first move after it starts the shape there, later moves drag its free corner, and
/// the release finishes it (after a drag or a plain click: previousButtonState 2 or 1).
/// GUI thread only.
class RectangleTool : public GmTool
{
    Q_OBJECT

public:
    /// The arguments go to GmTool unchanged.
    RectangleTool(const QString &name, const QIcon &icon, const QString &shortcut,
                  const QString &whatsThis, QObject *actionParent, QWidget *menu, QObject *bar,
                  ToolOptions *optionsHost = nullptr);

    void mousePress(const QMouseEvent *e, ImagePointF at) override;
    void mouseMove(const QMouseEvent *e, ImagePointF at) override;
    void mouseRelease(const QMouseEvent *e, ImagePointF at) override;

    /// Creates the rectangle at `p`.
    virtual void startShape(ImagePointF p) = 0;
    /// Ends the gesture at `p`.
    virtual void finishShape(ImagePointF p) = 0;
    /// The rectangle being dragged, or null.
    virtual Rectangle *currentShape() = 0;

protected:
    ImagePointF pressPoint {0, 0};
};
