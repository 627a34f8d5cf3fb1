/*
 * Keeps a TabInfo list parallel to the tab bar, recording each tab's ViewTab value and page-stack
 * index. A change of bar selection reaches currentTabChanged, which first emits switchToTab with
 * the tab's page index, wired to IVTabWidget::showPage, and only then viewTabChanged, so listeners
 * find the new page already shown.
 */
#include "workspace/ImageView.h"

#include "workspace/HelpText.h"
#include "workspace/IVTabWidget.h"
#include "workspace/TabFilter.h"

#include <QTabBar>
#include <QVBoxLayout>

namespace {
constexpr int minimumViewWidth = 400;
constexpr int minimumViewHeight = 300;
} // namespace

ImageView::ImageView(QWidget *mainWindow)
    : QWidget(mainWindow), tabBar(new QTabBar), tabWidget(new IVTabWidget(tabBar, this)),
      mainWindow(mainWindow)
{
    connect(tabBar, &QTabBar::currentChanged, this, &ImageView::currentTabChanged);
    connect(this, &ImageView::switchToTab, tabWidget, &IVTabWidget::showPage);

    auto *workspacePage = new QWidget;
    addViewTab(workspacePage, tr("1. Delete Background"),
               tr("<p><b>Delete Background</b> (1)</p><p>Delete the unwanted background from your "
                  "image to preserve the object or product.</p><p>Use the <b>Vistrel Viewer</b> "
                  "to see your progress.</p>")
                   + cv::learnMoreParagraph(
                       QStringLiteral("deleting_backgrounds/deleting_the_background.htm")),
               QString(), Workspace);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tabWidget);

    switchToAllowedTab(Workspace, Workspace);

    installEventFilter(new TabFilter(this));
}

ImageView::~ImageView() = default;

QAction *ImageView::addViewTab(QWidget *page, const QString &label, const QString &whatsThis,
                               const QString &toolTip, ViewTab tab)
{
    // QTabBar reads & as a mnemonic marker; removing it shows the label as written, so "&Compose"
    // appears as "Compose".
    QString text = label;
    text.remove(QLatin1Char('&'));

    // pageCount mirrors the stack's count because addPage always appends: the first page gets 0,
    // the next new page 1, while a second tab on page 0 reuses 0.
    int pageIndex = tabWidget->indexOf(page);
    const bool newPage = pageIndex < 0;
    if (newPage)
        pageIndex = pageCount++;

    // The record exists before the tab does: adding the first tab selects it at once, and that
    // selection must already find its page.
    tabs.append(TabInfo {tab, pageIndex});
    if (newPage)
        tabWidget->addPage(page);
    const int tabIndex = tabBar->addTab(text);
    tabBar->setTabWhatsThis(tabIndex, whatsThis);
    tabBar->setTabToolTip(tabIndex, toolTip);
    return nullptr;
}

ImageView::ViewTab ImageView::currentViewTab() const
{
    // The bar reports -1 while it has no tabs.
    const int index = tabBar->currentIndex();
    if (index < 0 || index >= tabs.size())
        return Workspace;
    return tabs.at(index).tab;
}

void ImageView::switchToAllowedTab(ViewTabs allowed, ViewTab preferred)
{
    // Mask test: allowed Workspace|Compose (10) with Compose (8) current gives 8, nonzero, so the
    // tab stays.
    if (allowed & currentViewTab())
        return;
    for (int i = 0; i < tabs.size(); ++i) {
        if (tabs.at(i).tab == preferred) {
            tabBar->setCurrentIndex(i);
            return;
        }
    }
}

QSize ImageView::minimumSizeHint() const
{
    return QSize(minimumViewWidth, minimumViewHeight);
}

int ImageView::pageIndexOfTab(int tabIndex) const
{
    if (tabIndex < 0 || tabIndex >= tabs.size())
        return -1;
    return tabs.at(tabIndex).pageIndex;
}

QWidget *ImageView::currentPage() const
{
    return tabWidget->currentPage();
}

void ImageView::currentTabChanged(int index)
{
    // For an empty bar the index is -1, which pageIndexOfTab passes through and showPage ignores.
    emit switchToTab(pageIndexOfTab(index));
    emit viewTabChanged(currentViewTab());
}
