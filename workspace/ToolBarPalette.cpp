/*
 * Rebuilds one tool bar per view tab from a list of entries. addTool stores each action with its
 * tabs and its Workspace caption. viewChanged clears the bar, re-adds the matching entries through
 * insertEntry and triggers a tool. Removing or destroying an action drops its entry. A per-tab
 * table of guarded actions holds the tool that was current when each tab was left.
 */
#include "workspace/ToolBarPalette.h"

#include "workspace/GmAction.h"
#include "workspace/GmTool.h"
#include "workspace/NoTool.h"

#include <QAction>
#include <QLabel>

ToolBarPalette::ToolBarPalette(QWidget *parent) : QToolBar(parent) { }

ToolBarPalette::~ToolBarPalette() = default;

void ToolBarPalette::addTool(QAction *action, ImageView::ViewTabs tabs, const QString &groupLabel)
{
    // Entries live behind unique_ptr, so insertEntry's reference and the stored caption action
    // stay valid as the vector grows.
    auto entry = std::make_unique<Entry>(Entry {action, tabs, groupLabel, nullptr});
    connect(action, &QObject::destroyed, this, &ToolBarPalette::actionDestroyed);
    if (tabs & currentTab)
        insertEntry(*entry);
    entries.push_back(std::move(entry));
}

void ToolBarPalette::insertEntry(Entry &entry)
{
    if (currentTab == ImageView::Workspace && !entry.groupLabel.isEmpty()) {
        // A separator goes only between groups, never before the first button.
        if (!actions().isEmpty())
            addSeparator();
        // The caption is made once, and its tool-bar action is reused on later rebuilds.
        if (entry.labelAction) {
            addAction(entry.labelAction);
        } else {
            auto *caption = new QLabel(entry.groupLabel);
            caption->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            caption->setVisible(true);
            entry.labelAction = addWidget(caption);
        }
    }
    addAction(entry.action);
}

void ToolBarPalette::viewChanged(ImageView::ViewTab tab)
{
    GmTool *tool = GmTool::currentTool();
    // currentTab 0 is the state before any tab was shown, so nothing is remembered for it; leaving
    // a tab with no tool, or with the NoTool, forgets that tab's earlier choice.
    if (currentTab != 0 && tool && tool != NoTool::instance())
        rememberedAction.insert(currentTab, tool->toolAction());
    else
        rememberedAction.remove(currentTab);

    currentTab = tab;
    clearBar();

    QAction *candidate = rememberedAction.value(tab);
    if (candidate && !candidate->isEnabled())
        candidate = nullptr;
    for (const std::unique_ptr<Entry> &entry : entries) {
        if (!(entry->tabs & tab))
            continue;
        insertEntry(*entry);
        // Only tool actions (checkable) are picked: a command such as Save or Undo on the bar
        // must not run because a tab was shown.
        if (!candidate && entry->action->isEnabled() && entry->action->isCheckable())
            candidate = entry->action;
    }

    if (candidate) {
        candidate->trigger();
        return;
    }
    tool = GmTool::currentTool();
    if (tool && !(tool->supportedViewTabs() & tab)) {
        if (NoTool *none = NoTool::instance())
            none->installSlot();
    }
}

void ToolBarPalette::clearBar()
{
    // Separators are the bar's own and made anew on every rebuild; everything else is only
    // taken off.
    while (!actions().isEmpty()) {
        QAction *first = actions().first();
        QWidget::removeAction(first);
        if (first->isSeparator() && first->parent() == this)
            delete first;
    }
}

void ToolBarPalette::removeAction(QAction *action)
{
    QWidget::removeAction(action);
    forgetAction(action);
}

void ToolBarPalette::actionDestroyed(QObject *object)
{
    forgetAction(object);
}

void ToolBarPalette::forgetAction(QObject *object)
{
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if ((*it)->action == object) {
            // Erasing invalidates the iterator, hence the immediate return; only the first
            // matching entry goes.
            entries.erase(it);
            return;
        }
    }
}
