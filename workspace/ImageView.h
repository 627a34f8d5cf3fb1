#pragma once

#include <QList>
#include <QWidget>

class IVTabWidget;
class QAction;
class QTabBar;

/// The central area of the main window: a row of view tabs over a stack of pages.
///
/// The view creates the first tab, "1. Delete Background" (value Workspace), whose page is the
/// masking workspace; the main window adds the composition tabs with `addViewTab`. Several tabs
/// may share one page. The view announces every change of tab with `viewTabChanged` after the
/// tab's page is shown, switches to a tab on request, and forwards the zoom and scroll requests
/// of the tools, the navigator and the main window to the workspace. Tab and Shift+Tab pressed
/// in the view reach the main window through a TabFilter. GUI thread only.
class ImageView : public QWidget
{
    Q_OBJECT

public:
    /// The view tabs as bit flags; tools and sub-windows declare the tabs they work in as a mask.
    enum ViewTab {
        Source = 1,
        Workspace = 2, ///< "1. Delete Background"
        CutOut = 4,
        Compose = 8, ///< "2. Compose Picture"
        Effects = 16, ///< "3. Add Effects"
        Final = 32, ///< "4. Final Image"
    };
    Q_ENUM(ViewTab)
    /// A set of ViewTab flags.
    using ViewTabs = int;
    static constexpr ViewTabs AllViewTabs = 0x3f;

    /// A child of `mainWindow` (not owned) holding the Delete Background tab, which is current.
    explicit ImageView(QWidget *mainWindow);
    ~ImageView() override;

    /// Adds a tab labelled `label` with every "&" removed, showing `page`: a page the view does
    /// not hold yet is added (the view's page stack takes ownership), a page already held is
    /// shared. Sets the tab's What's This and tool tip. The first tab added becomes current.
    /// Returns null (no tab-switching action is made in this product).
    QAction *addViewTab(QWidget *page, const QString &label, const QString &whatsThis,
                        const QString &toolTip, ViewTab tab);
    /// The value of the current tab; Workspace when no valid tab is current.
    ViewTab currentViewTab() const;
    /// Nothing when the current tab is in `allowed`; otherwise the first tab whose value is
    /// `preferred` becomes current (nothing when there is none).
    void switchToAllowedTab(ViewTabs allowed, ViewTab preferred);

    QSize minimumSizeHint() const override;

    QTabBar *viewTabBar() const { return tabBar; }
    /// The page stack's index of the page shown for the tab at `tabIndex`, or -1.
    int pageIndexOfTab(int tabIndex) const;
    QWidget *currentPage() const;

signals:
    void viewTabChanged(ImageView::ViewTab tab);
    /// A local image file was dropped on the canvas; the main window opens it.
    void loadFile(const QString &path);
    /// Asks the page stack to show a page; the view decides which page a tab shows.
    void switchToTab(int page);
    /// Never emitted here: this product makes no tab-switching menu actions.
    void addTabAction(QAction *action);

private slots:
    void currentTabChanged(int index);

private:
    struct TabInfo
    {
        ViewTab tab;
        int pageIndex;
    };

    QTabBar *tabBar;
    IVTabWidget *tabWidget;
    int pageCount = 0;
    QWidget *mainWindow;
    QList<TabInfo> tabs;
};
