#pragma once

#include <QObject>

/// Turns Tab and Shift+Tab key presses on the filtered widget into `tabPressed`, consuming them,
/// so that they never move keyboard focus. Installed on the image view, the workspace and the
/// canvas. The constructor routes `tabPressed` to the main window's tabPressed (through the
/// registered WorkspaceShell; nothing happens while none exists). GUI thread only.
class TabFilter : public QObject
{
    Q_OBJECT

public:
    /// Child of `parent`, which the caller normally also filters with installEventFilter.
    explicit TabFilter(QObject *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    /// Tab gives false, Shift+Tab (Backtab) true.
    void tabPressed(bool shift);
};
