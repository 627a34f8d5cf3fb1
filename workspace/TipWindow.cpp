/*
 * Shows help text in one panel. The constructor registers the window as current and filters every
 * application event, turning ToolTip and WhatsThis events into showWidgetTip, showActionTip or a
 * tab's text. The static calls look up the current window, pick a text, add the item's shortcut
 * through addShortcutToTip and put the result into the Browser after list rewriting. lastObject,
 * shared by the filter and the static calls, suppresses a repeated tip for the object rested on
 * last.
 */
#include "workspace/TipWindow.h"

#include "workspace/Browser.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QKeySequence>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace {

constexpr int minimumWindowHeight = 120;
constexpr int spacerHeight = 10;

TipWindow *currentTipWindow = nullptr;

/// List markup that the tip window shows as plain indented items.
QString rewrittenForTip(QString html)
{
    // Example: "<ul>&bull; a<br/><li>b</ul>" loses its ul tags, then becomes "&bull; a</li><li>b",
    // then "<li>a</li><li>b".
    html.remove(QStringLiteral("<ul>"), Qt::CaseInsensitive);
    html.remove(QStringLiteral("</ul>"), Qt::CaseInsensitive);
    html.replace(QStringLiteral("<br/><li>"), QStringLiteral("</li><li>"), Qt::CaseInsensitive);
    html.replace(QStringLiteral("&bull; "), QStringLiteral("<li>"), Qt::CaseInsensitive);
    html.replace(QStringLiteral("</i> "), QStringLiteral("</i>"), Qt::CaseInsensitive);
    return html;
}

/// The first widget from `w` upwards with a What's This text; the walk gives up at a top-level
/// window without one.
QWidget *whatsThisSource(QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (!w->whatsThis().isEmpty())
            return w;
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

QAction *shortcutActionOf(QWidget *w)
{
    // A panel's tip uses the shortcut of the action that toggles it, a tool button's tip that of
    // its default action, and any other widget's tip that of its first action.
    if (auto *panel = qobject_cast<GmSubWindow *>(w))
        return panel->toggleViewAction();
    if (auto *button = qobject_cast<QToolButton *>(w))
        return button->defaultAction();
    const QList<QAction *> actions = w->actions();
    return actions.isEmpty() ? nullptr : actions.first();
}

} // namespace

TipWindow::TipWindow(QWidget *parent, QMenu *menu, const QString &shortcut)
    : GmSubWindow(parent, tr("Tip"), shortcut, menu), browser(new Browser),
      bottomSpacer(new QWidget)
{
    // The newest window becomes the current one; the application-wide filter lets it see the help
    // events of every object.
    currentTipWindow = this;
    qApp->installEventFilter(this);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->addWidget(browser, 0);
    bottomSpacer->setMinimumHeight(spacerHeight);
    column->addWidget(bottomSpacer, 0);
    setWidget(content);

    setMinimumHeight(minimumWindowHeight);
}

TipWindow::~TipWindow()
{
    // Only the current window clears the pointer, so destroying an older window leaves a newer one
    // registered.
    if (currentTipWindow == this)
        currentTipWindow = nullptr;
}

TipWindow *TipWindow::instance()
{
    return currentTipWindow;
}

void TipWindow::showTip(const QString &html)
{
    TipWindow *window = currentTipWindow;
    if (!window)
        return;
    window->browser->setHtml(rewrittenForTip(html));
    // Clears lastObject, so after a tip shown directly the next rest on the previous object shows
    // again; the filter sets lastObject again after this call.
    window->lastObject = nullptr;
}

void TipWindow::setText(const QString &text)
{
    TipWindow *window = currentTipWindow;
    if (!window)
        return;
    window->browser->setPlainText(text);
    window->lastObject = nullptr;
}

void TipWindow::showWidgetTip(QWidget *w)
{
    TipWindow *window = currentTipWindow;
    if (!window)
        return;
    // Recorded before the text lookup, so a widget without any text still counts as the last
    // object.
    window->lastObject = w;
    QWidget *source = whatsThisSource(w);
    if (!source)
        return;
    QString text = source->whatsThis();
    if (QAction *action = shortcutActionOf(source))
        addShortcutToTip(action->shortcut(), text);
    showTip(text);
}

void TipWindow::showActionTip(QAction *a)
{
    TipWindow *window = currentTipWindow;
    if (!window)
        return;
    window->lastObject = a;
    if (!a || a->whatsThis().isEmpty())
        return;
    QString text = a->whatsThis();
    addShortcutToTip(a->shortcut(), text);
    showTip(text);
}

bool TipWindow::addShortcutToTip(const QKeySequence &ks, QString &html)
{
    const QString paragraphEnd = QStringLiteral("</p>");
    // Example: "<p><b>Save</b></p>" with Ctrl+S becomes "<p><b>Save</b> (Ctrl+S)</p>".
    const int at = html.indexOf(paragraphEnd, 0, Qt::CaseSensitive);
    if (ks.isEmpty() || at < 0)
        return false;
    html.insert(
        at, QStringLiteral(" (") + ks.toString(QKeySequence::PortableText) + QStringLiteral(")"));
    return true;
}

bool TipWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ToolTip && type != QEvent::WhatsThis)
        return false;
    // Only tool tips are suppressed for a repeat; a What's This request always shows.
    if (type == QEvent::ToolTip && watched == lastObject)
        return false;

    auto *tabBar = qobject_cast<QTabBar *>(watched);
    if (tabBar) {
        const QPoint pos = static_cast<QHelpEvent *>(event)->pos();
        for (int i = 0; i < tabBar->count(); ++i) {
            // normalized keeps the hit test working for tab rectangles with a negative width or
            // height.
            if (tabBar->tabRect(i).normalized().contains(pos)) {
                showTip(tabBar->tabWhatsThis(i));
                break;
            }
        }
    } else if (auto *widget = qobject_cast<QWidget *>(watched)) {
        showWidgetTip(widget);
    } else if (auto *action = qobject_cast<QAction *>(watched)) {
        showActionTip(action);
    }
    if (QWhatsThis::inWhatsThisMode())
        QWhatsThis::leaveWhatsThisMode();

    // A tab bar is not remembered, so moving on to another of its tabs still shows that tab's
    // text.
    lastObject = tabBar ? nullptr : watched;
    // Consuming WhatsThis keeps its popup from opening; tool tips pass on and still show.
    return type == QEvent::WhatsThis;
}
