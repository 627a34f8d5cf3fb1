/*
 * Makes QActions whose tool tip ends with the shortcut in parentheses. Each constructor first sets
 * the text and any explicit tip, then appends the shortcut.
 */
#include "workspace/GmAction.h"

GmAction::GmAction(const QString &text, QObject *parent, const QKeySequence &shortcut)
    : QAction(text, parent)
{
    setShortcutAndTip(shortcut);
}

GmAction::GmAction(const QIcon &icon, const QString &text, QObject *parent,
                   const QKeySequence &shortcut)
    : QAction(icon, text, parent)
{
    setShortcutAndTip(shortcut);
}

GmAction::GmAction(const QIcon &icon, const QString &text, QObject *parent, const QString &toolTip,
                   const QKeySequence &shortcut)
    : QAction(icon, text, parent)
{
    // The explicit tip is set before the shortcut is appended to it.
    setToolTip(toolTip);
    setShortcutAndTip(shortcut);
}

void GmAction::setShortcutAndTip(const QKeySequence &shortcut)
{
    setShortcut(shortcut);
    // With no tip set, QAction's toolTip() falls back to the text, so "Open" with Ctrl+O gives
    // "Open (Ctrl+O)".
    setToolTip(toolTip() + QStringLiteral(" (") + shortcut.toString() + QStringLiteral(")"));
}
