#pragma once

#include <QAction>
#include <QKeySequence>

/// An action whose tool tip ends with its shortcut: "Delete Local Brush (Shift+D)". Used for the
/// tool actions and for other commands. The plain QAction constructors (inherited) make an action
/// without shortcut and without the suffix. GUI thread only.
class GmAction : public QAction
{
public:
    using QAction::QAction;

    GmAction(const QString &text, QObject *parent, const QKeySequence &shortcut);
    GmAction(const QIcon &icon, const QString &text, QObject *parent, const QKeySequence &shortcut);
    /// Sets `toolTip` before the shortcut, so the suffix follows it.
    GmAction(const QIcon &icon, const QString &text, QObject *parent, const QString &toolTip,
             const QKeySequence &shortcut);

    /// Makes `shortcut` the action's shortcut and appends " (" + its text + ")" to the current
    /// tool tip (which is the text without "&" when none was set). Call it once per action.
    void setShortcutAndTip(const QKeySequence &shortcut);
};
