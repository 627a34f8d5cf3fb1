#pragma once

#include <QPointer>
#include <QTimer>

class QAction;
class QMenu;

/// Shows a menu entry's What's This text in the tip window after the mouse has rested on the
/// entry for 700 ms. The application style connects every menu's aboutToShow to `menuShown` and
/// aboutToHide to `menuHidden` (`watchMenu` does both). Hovering another entry restarts the wait;
/// closing the menu before it ends shows nothing.
///
/// One instance (`instance`, made on first use as a child of the application object, so it lives
/// until the process ends). The hovered menu and action are guarded: one that dies while the
/// timer runs shows nothing. GUI thread only.
class ShowMenuActionWhatsThis : public QTimer
{
    Q_OBJECT

public:
    static constexpr int restMilliseconds = 700;

    explicit ShowMenuActionWhatsThis(QObject *parent = nullptr);

    static ShowMenuActionWhatsThis *instance();
    /// Connects `menu`'s aboutToShow and aboutToHide to menuShown and menuHidden.
    void watchMenu(QMenu *menu);

private slots:
    void menuHovered(QAction *a);
    void menuShown();
    void menuHidden();
    void timeoutSlot();

private:
    QPointer<QMenu> menu;
    QPointer<QAction> action;
};
