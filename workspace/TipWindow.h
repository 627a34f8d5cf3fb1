#pragma once

#include "workspace/GmSubWindow.h"

#include <QPointer>

class Browser;
class QKeySequence;

/// The help-tip window: a floating panel (title "Tip") that shows the What's This text of
/// whatever the mouse rests on (widget, tab, tool button, action), with the item's shortcut
/// inserted after its heading, and the messages that commands and the main window put into it.
///
/// It filters the events of the whole application but handles only ToolTip and WhatsThis events:
/// What's This never pops up (the text goes to the window instead) and What's This mode ends;
/// ordinary tool tips still show. Resting again on the object whose tip was shown last shows
/// nothing new until another text has been shown.
///
/// One window exists at a time (`instance`, set by the constructor, cleared by the destructor);
/// every static operation does nothing without it. Links open through Browser. GUI thread only.
class TipWindow : public GmSubWindow
{
    Q_OBJECT

public:
    /// The main window creates it with its "&Window" menu and the shortcut "Ctrl+T".
    TipWindow(QWidget *parent, QMenu *menu, const QString &shortcut);
    ~TipWindow() override;

    static TipWindow *instance();

    /// Shows `html` as rich text after the list rewriting (every match case-insensitive: "<ul>"
    /// and "</ul>" removed, "<br/><li>" -> "</li><li>", "&bull; " -> "<li>", "</i> " -> "</i>").
    static void showTip(const QString &html);
    /// Shows `text` as plain text.
    static void setText(const QString &text);
    /// Shows the What's This text of `w` or of its nearest ancestor that has one (not past a
    /// top-level window without text), with the shortcut of that widget's action.
    static void showWidgetTip(QWidget *w);
    /// Shows the What's This text of `a` with its shortcut; nothing when it has no text.
    static void showActionTip(QAction *a);
    /// Inserts " (" + `ks` in portable text + ")" before the first "</p>" (case-sensitive) of
    /// `html`. False, leaving `html` unchanged, when `ks` is empty or there is no "</p>".
    static bool addShortcutToTip(const QKeySequence &ks, QString &html);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Browser *browser;
    QPointer<QObject> lastObject;
    QWidget *bottomSpacer;
};
