#pragma once

#include "workspace/GmTool.h"

#include <QPoint>

class GlimWidget;
class QCursor;

/// The pan tool of the composition tabs ("Pan", shortcut "P"): dragging on the composition view
/// scrolls it. The view hands it its presses, moves and releases (viewport positions); each drag
/// step moves the view's scroll bars against the mouse movement. The cursor is the open hand
/// while idle and the grabbing hand during a drag; a change is announced through the document
/// model's cursorChanged while the tool is current. Works on "2. Compose Picture" and
/// "3. Add Effects"; its options page is the shared empty one.
///
/// The tool owns its cursors; the view must outlive it. GUI thread only.
class GlimPanTool : public GmTool
{
    Q_OBJECT

public:
    static constexpr int cursorHotX = 15;
    static constexpr int cursorHotY = 18;

    GlimPanTool(QObject *actionParent, QWidget *menu, ToolOptions *optionsHost, GlimWidget *view);
    ~GlimPanTool() override;

    QCursor cursor() const override;
    ImageView::ViewTabs supportedViewTabs() const override;
    void install(GmTool *previous) override;
    /// Ends a drag in progress.
    void uninstall(GmTool *next) override;

    /// A press at `viewportPos` starts a drag there.
    void startDrag(QPoint viewportPos);
    /// While dragging, scrolls the view by the movement since the last position; otherwise
    /// nothing.
    void dragStep(QPoint viewportPos);
    void endDrag();
    bool isDragging() const { return dragging; }

private:
    void showCursor(QCursor *shown);

    QCursor *openCursor;
    QCursor *grabCursor;
    QCursor *currentCursor;
    GlimWidget *view;
    bool dragging = false;
    QPoint lastPosition;
};
