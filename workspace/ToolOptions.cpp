/*
 * Shows the current tool in one shared panel. instance makes the panel on demand. toolChanged,
 * given a panel and a tool, sets the icon, an optional caption and separator, and the options page
 * from a stack, then sends the tool's What's This to the tip window.
 */
#include "workspace/ToolOptions.h"

#include "workspace/GmAction.h"
#include "workspace/GmTool.h"
#include "workspace/TipWindow.h"
#include "workspace/VerticalSeparator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>

namespace {
QPointer<ToolOptions> onePanel;

/// The line between the tool's caption and its options is sunken, unlike the raised lines
/// inside option panes.
QFrame *sunkenLine()
{
    QFrame *line = cv::verticalSeparator();
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
} // namespace

ToolOptions *ToolOptions::instance()
{
    // onePanel is guarded, so a destroyed panel is replaced by a new one.
    if (!onePanel)
        onePanel = new ToolOptions;
    return onePanel;
}

ToolOptions::ToolOptions()
    : iconLabel(new QLabel(this)), captionLabel(new QLabel(this)), separator(sunkenLine()),
      iconSize(iconSide, iconSide), pages(new QStackedWidget(this))
{
    setObjectName(tr("Tool"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(iconLabel);
    row->addWidget(captionLabel);
    row->addWidget(separator);
    row->addSpacing(captionSpacing);
    row->addWidget(pages);
    // The caption and separator stay hidden until a tool with an icon is shown.
    captionLabel->hide();
    separator->hide();
}

QWidget *ToolOptions::currentPage() const
{
    return pages->currentWidget();
}

void ToolOptions::toolChanged(ToolOptions *panel, const GmTool *tool)
{
    if (!panel || !tool)
        return;
    QAction *action = tool->toolAction();
    const QIcon icon = action->icon();
    // The icon is drawn at 32 x 32 pixels in its Normal, Off state; a tool without an icon gets an
    // empty pixmap.
    panel->iconLabel->setPixmap(
        icon.isNull() ? QPixmap() : icon.pixmap(panel->iconSize, QIcon::Normal, QIcon::Off));
    const bool captioned = !icon.isNull();
    panel->captionLabel->setVisible(captioned);
    panel->separator->setVisible(captioned);
    if (captioned)
        panel->captionLabel->setText(tool->toolName());

    if (QWidget *page = tool->optionsPage()) {
        // Each page is added once; a shared page already in the stack is only made current.
        if (panel->pages->indexOf(page) < 0)
            panel->pages->addWidget(page);
        panel->pages->setCurrentWidget(page);
        panel->resize(page->size());
    }
    panel->setWindowTitle(tool->toolName());
    TipWindow::showActionTip(action);
}
