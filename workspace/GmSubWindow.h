#pragma once

#include "workspace/ImageView.h"

#include <QByteArray>
#include <QPoint>
#include <QWidget>

class QAction;
class QKeyEvent;
class QMenu;
class QVBoxLayout;

/// The base of every floating panel: a top-level tool window owned by the main window that hosts
/// one content widget and owns a checkable toggle action (the panel's "&Window" menu entry).
///
/// Visibility rule (`updateVisibility`): shown exactly when `wantedVisible` is set, `suppressed`
/// is clear and the toggle action is enabled; the action is enabled while the current view tab
/// is among `supportedViewTabs`. The toggle action stays checked exactly while the window is
/// shown. The object name is "DockWidget:" + title; `saveState` gives the wanted flag (one byte,
/// 0 or 1) followed by the window geometry in QWidget::saveGeometry form.
///
/// Escape pressed in the window emits `escapeKeyPressed` and goes no further; Backspace is
/// swallowed; every other key is ignored here and sent on to the parent widget (the main
/// window), across the window boundary where the toolkit stops propagating. GUI thread only.
class GmSubWindow : public QWidget
{
    Q_OBJECT

public:
    /// A hidden, unwanted window with the flags Qt::Tool. With a menu, the toggle action is
    /// appended to it and gets `shortcut` (when not empty) as key sequence; the tool tip of the
    /// window and of the action is title + " (" + shortcut + ")" in every case.
    GmSubWindow(QWidget *parent, const QString &title, const QString &shortcut, QMenu *menu);

    /// The view tabs on which the window may be shown; all six by default.
    virtual ImageView::ViewTabs supportedViewTabs() const;

    /// Hosts `content` (may be null) with stretch 1, replacing the previous content widget, which
    /// leaves the layout but stays a child of the window.
    void setWidget(QWidget *content);
    QAction *toggleViewAction() const { return toggleAction; }

    /// Shows or hides the window by the visibility rule; the owner calls it after changing
    /// `suppressed` or `wantedVisible`.
    void updateVisibility();
    /// Stores the current geometry (QWidget::saveGeometry) as the remembered one.
    void rememberGeometry();
    /// The wanted flag as one byte (1 or 0) followed by the remembered geometry, refreshed first
    /// when the window is top-level.
    QByteArray saveState();

    QWidget *widget() const { return contentWidget; }

    /// Set by the owner to hide the window whatever the user wants (the Tab key's panels-hidden
    /// state).
    bool suppressed = false;
    /// Whether the user (or the owner's default arrangement) wants the window shown.
    bool wantedVisible = false;
    /// Top-left position of the owner's default arrangement; (0, 0) until set.
    QPoint defaultPosition;

public slots:
    /// The toggle action's slot: wanted = b; showing also lifts a suppression of this window.
    void toggleViewSlot(bool b);
    /// Enables the toggle action on supported tabs only, then applies the visibility rule.
    void viewTabChangedSlot(ImageView::ViewTab tab);

signals:
    void visibilityChanged();
    void escapeKeyPressed(QKeyEvent *e);

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    QVBoxLayout *windowLayout;
    QWidget *contentWidget = nullptr;
    QAction *toggleAction;
    QByteArray rememberedGeometry;
};
