/*
 * Consumes Tab and Backtab key presses on the filtered objects and forwards them, as a shift flag,
 * to the registered WorkspaceShell.
 */
#include "workspace/TabFilter.h"

#include "workspace/WorkspaceShell.h"

#include <QKeyEvent>

TabFilter::TabFilter(QObject *parent) : QObject(parent)
{
    connect(this, &TabFilter::tabPressed, this, [](bool shift) {
        // The shell is looked up at each press, so one registered later still receives it.
        if (WorkspaceShell *shell = WorkspaceShell::instance())
            shell->tabPressed(shift);
    });
}

bool TabFilter::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Tab:
        emit tabPressed(false);
        return true;
    case Qt::Key_Backtab:
        emit tabPressed(true);
        return true;
    default:
        return false;
    }
}
