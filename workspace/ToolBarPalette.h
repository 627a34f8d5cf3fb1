#pragma once

#include "workspace/ImageView.h"

#include <QHash>
#include <QPointer>
#include <QToolBar>
#include <memory>
#include <vector>

class QAction;

/// The application's tool bar: its buttons change with the view tab, so that each tab shows only
/// its own tools and commands, in captioned groups on the Workspace tab. It remembers which tool
/// was current when a tab was left and makes it current again when the user comes back.
///
/// Entries are added once (`addTool`) and forgotten when their action is removed or destroyed;
/// the bar never keeps, shows or triggers an action that no longer exists (remembered actions are
/// guarded). The actions are not owned; the caption labels are. GUI thread only.
class ToolBarPalette : public QToolBar
{
    Q_OBJECT

public:
    explicit ToolBarPalette(QWidget *parent = nullptr);
    ~ToolBarPalette() override;

    /// Appends an entry shown on the view tabs `tabs` (ImageView::ViewTab flags), after the
    /// caption `groupLabel` on the Workspace tab (none when empty); shown at once when the
    /// current tab is among `tabs`.
    void addTool(QAction *action, ImageView::ViewTabs tabs, const QString &groupLabel = QString());

public slots:
    /// Rebuilds the bar for tab `tab`: remembers the current tool of the tab being left, shows
    /// the tab's entries, then makes current the remembered tool of `tab` (when enabled), else
    /// the first enabled entry, else keeps a current tool that supports `tab`, else installs the
    /// NoTool.
    void viewChanged(ImageView::ViewTab tab);
    /// Takes `action` off the bar and forgets its entry.
    void removeAction(QAction *action);

private slots:
    void actionDestroyed(QObject *object);

private:
    struct Entry
    {
        QAction *action;
        ImageView::ViewTabs tabs;
        QString groupLabel;
        QPointer<QAction> labelAction;
    };

    void insertEntry(Entry &entry);
    void forgetAction(QObject *object);
    void clearBar();

    std::vector<std::unique_ptr<Entry>> entries;
    int currentTab = 0;
    QHash<int, QPointer<QAction>> rememberedAction;
};
