#pragma once

#include "workspace/GmTool.h"

#include <QPoint>

class QCursor;

/// The pan tool ("Pan", shortcut "P"): dragging with the left button moves the visible part of
/// the image with the mouse. Also the tool the space bar selects while it is held.
///
/// Each pan step is reported with `tellPan` as the screen-position delta origin minus the new
/// position (so the main window adds it to the scroll bar values); screen positions are used so
/// that the canvas scrolling under the mouse does not feed back. The cursor is the open hand when
/// idle and the grabbing hand from a left press to the left release; changes are announced
/// through the document model's `cursorChanged`. Works on the Delete Background tab only.
/// GUI thread only.
class PanTool : public GmTool
{
    Q_OBJECT

public:
    static constexpr int cursorHotX = 15;
    static constexpr int cursorHotY = 18;

    /// The main window passes the tool action group, its View menu and the tool options panel.
    PanTool(QObject *actionParent, QWidget *menu, ToolOptions *optionsHost = nullptr);
    ~PanTool() override;

    QCursor cursor() const override;
    void mousePress(const QMouseEvent *e, ImagePointF at) override;
    void mouseMove(const QMouseEvent *e, ImagePointF at) override;
    void mouseRelease(const QMouseEvent *e, ImagePointF at) override;
    void mouseDoubleClick(const QMouseEvent *e, ImagePointF at) override;
    ImageView::ViewTabs supportedViewTabs() const override;
    /// Remembers `previous` (or the tool it reports as its own previous one); with the left
    /// button already held the pan starts at the present mouse position.
    void install(GmTool *previous) override;
    void uninstall(GmTool *next) override;

signals:
    void tellPan(QPoint delta);

private:
    void showCursor(QCursor *shown);

    QCursor *openCursor;
    QCursor *grabCursor;
    QCursor *currentCursor;
    QPoint dragOrigin;
};
