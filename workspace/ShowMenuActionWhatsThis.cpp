/*
 * Delays a menu entry's What's This until the mouse rests on it. Each watched menu, while shown,
 * feeds its hovered actions to one shared timer, and the timer's timeout sends the last hovered
 * action to the tip window. Hiding the menu disconnects it and stops the timer.
 */
#include "workspace/ShowMenuActionWhatsThis.h"

#include "workspace/TipWindow.h"

#include <QCoreApplication>
#include <QMenu>

ShowMenuActionWhatsThis::ShowMenuActionWhatsThis(QObject *parent) : QTimer(parent)
{
    connect(this, &QTimer::timeout, this, &ShowMenuActionWhatsThis::timeoutSlot);
}

ShowMenuActionWhatsThis *ShowMenuActionWhatsThis::instance()
{
    // A guarded pointer, so a new instance is made if the first one was destroyed.
    static QPointer<ShowMenuActionWhatsThis> one;
    if (!one)
        one = new ShowMenuActionWhatsThis(QCoreApplication::instance());
    return one;
}

void ShowMenuActionWhatsThis::watchMenu(QMenu *watched)
{
    // UniqueConnection keeps repeated watchMenu calls, and repeated showings of a menu, from
    // connecting a slot twice.
    connect(watched, &QMenu::aboutToShow, this, &ShowMenuActionWhatsThis::menuShown,
            Qt::UniqueConnection);
    connect(watched, &QMenu::aboutToHide, this, &ShowMenuActionWhatsThis::menuHidden,
            Qt::UniqueConnection);
}

void ShowMenuActionWhatsThis::menuShown()
{
    if (auto *shown = qobject_cast<QMenu *>(sender()))
        connect(shown, &QMenu::hovered, this, &ShowMenuActionWhatsThis::menuHovered,
                Qt::UniqueConnection);
}

void ShowMenuActionWhatsThis::menuHidden()
{
    if (auto *hidden = qobject_cast<QMenu *>(sender())) {
        disconnect(hidden, &QMenu::hovered, this, &ShowMenuActionWhatsThis::menuHovered);
        stop();
    }
}

void ShowMenuActionWhatsThis::menuHovered(QAction *a)
{
    if (a != action) {
        menu = qobject_cast<QMenu *>(sender());
        action = a;
    }
    // Every hover, even of the same entry, restarts the full 700 ms wait.
    setInterval(restMilliseconds);
    start();
}

void ShowMenuActionWhatsThis::timeoutSlot()
{
    if (menu && action)
        TipWindow::showActionTip(action);
    // Stopped here, so the tip shows once per rest until the next hover.
    stop();
    menu = nullptr;
    action = nullptr;
}
