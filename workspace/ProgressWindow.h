#pragma once

#include "workspace/GmSubWindow.h"

class ProgressView;
class QAction;
class QToolBar;

/// The cut-out viewer ("Vistrel Viewer"): a floating panel that shows the current cut-out while
/// the user paints, on the Delete Background tab only. Three exclusive buttons make the window a
/// small, a medium or a large square; a window resized by hand to none of the three sizes shows
/// none as chosen.
///
/// Sizes in pixels: `smallSize` 150 at construction (the owner may replace it, and the minimum
/// size, afterwards); `largeSize` = round(0.8 x the primary screen's available height) and
/// `mediumSize` = round((150 + largeSize) / 2), both fixed at construction (819 and 485 on a
/// 1024-pixel-high screen area). Choosing a size keeps the window's top-left corner; the small
/// size then moves the window back to its `defaultPosition`, and the medium and large sizes move
/// it only as far as needed to keep it inside its screen's available area.
///
/// GUI thread only; owned by the main window.
class ProgressWindow : public GmSubWindow
{
    Q_OBJECT

public:
    static constexpr int initialSmallSize = 150;

    ProgressWindow(QWidget *parent, QMenu *menu, const QString &shortcut);

    /// Workspace only.
    ImageView::ViewTabs supportedViewTabs() const override;

    ProgressView *view() const { return cutoutView; }
    QToolBar *sizeBar() const { return bar; }
    QAction *smallSizeAction() const { return smallAction; }
    QAction *mediumSizeAction() const { return mediumAction; }
    QAction *largeSizeAction() const { return largeAction; }

    int smallSize = initialSmallSize;
    int mediumSize = 0;
    int largeSize = 0;

private slots:
    /// A size button was chosen (the sender tells which).
    void sizeActionTriggered();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QAction *makeSizeAction(const QString &icon, const QString &toolTip, const QString &whatsThis);
    /// `wanted` (window geometry without frame) moved the least needed to keep the framed window
    /// inside its screen's available area.
    QRect insideAvailableArea(const QRect &wanted) const;

    ProgressView *cutoutView = nullptr;
    QToolBar *bar = nullptr;
    QAction *smallAction = nullptr;
    QAction *mediumAction = nullptr;
    QAction *largeAction = nullptr;
};
