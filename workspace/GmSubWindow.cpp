/*
 * Implements the floating tool panel. The constructor builds a margin-less vertical layout and a
 * checkable toggle action, and the window title, passing through changeEvent, gives that action
 * its text. toggleViewSlot and viewTabChangedSlot feed the wanted state and tab support into
 * updateVisibility, the one place that shows or hides the window. The Show, Hide and Close events
 * in event then keep the action's check mark in step and emit visibilityChanged. saveState packs
 * the wanted flag with the remembered geometry, which is refreshed whenever a top-level window is
 * hidden or saved.
 */
#include "workspace/GmSubWindow.h"

#include <QAction>
#include <QChildEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace {
constexpr int contentMargin = 2;
constexpr int contentSpacing = 5;
const char objectNamePrefix[] = "DockWidget:";
} // namespace

GmSubWindow::GmSubWindow(QWidget *parent, const QString &title, const QString &shortcut,
                         QMenu *menu)
    : QWidget(parent, Qt::Tool), windowLayout(new QVBoxLayout(this)),
      toggleAction(new QAction(this))
{
    // Zero margins until setWidget applies contentMargin.
    windowLayout->setContentsMargins(0, 0, 0, 0);

    toggleAction->setCheckable(true);
    connect(toggleAction, &QAction::triggered, this, &GmSubWindow::toggleViewSlot);

    // The title change reaches changeEvent, which names the toggle action after it.
    setWindowTitle(title);

    if (menu) {
        if (!shortcut.isEmpty())
            toggleAction->setShortcut(QKeySequence(shortcut));
        menu->addAction(toggleAction);
    }
    // The tip is built even without a menu or shortcut: title "Colours" with an empty shortcut
    // gives "Colours ()".
    const QString tip = title + QStringLiteral(" (") + shortcut + QStringLiteral(")");
    setToolTip(tip);
    toggleAction->setToolTip(tip);
    setObjectName(QLatin1String(objectNamePrefix) + title);
}

ImageView::ViewTabs GmSubWindow::supportedViewTabs() const
{
    return ImageView::AllViewTabs;
}

void GmSubWindow::setWidget(QWidget *content)
{
    // Only the layout entry goes; the old widget keeps this window as parent and is neither hidden
    // nor deleted here.
    if (contentWidget)
        windowLayout->removeWidget(contentWidget);
    contentWidget = content;
    if (content) {
        windowLayout->addWidget(content, 1);
        // The content's own layout loses its margins, so only contentMargin (2) separates the
        // content from the window edge.
        if (QLayout *own = content->layout()) {
            own->setContentsMargins(0, 0, 0, 0);
            own->setSpacing(contentSpacing);
        }
    }
    windowLayout->setContentsMargins(contentMargin, contentMargin, contentMargin, contentMargin);
    windowLayout->setSpacing(contentSpacing);
}

void GmSubWindow::updateVisibility()
{
    // All three must hold; a disabled toggle action (an unsupported view tab) hides the window
    // even while the user wants it.
    const bool show = wantedVisible && !suppressed && toggleAction->isEnabled();
    // Nothing to do when the state already matches, so a repeated hide does not overwrite the
    // remembered geometry.
    if (show == isVisibleTo(parentWidget()))
        return;
    if (show) {
        emit visibilityChanged();
        setVisible(true);
    } else {
        // Geometry is taken before hiding, while it still describes the shown window.
        if (isWindow())
            rememberGeometry();
        setVisible(false);
    }
}

void GmSubWindow::rememberGeometry()
{
    rememberedGeometry = saveGeometry();
}

QByteArray GmSubWindow::saveState()
{
    if (isWindow())
        rememberGeometry();
    // A wanted window whose geometry takes 50 bytes gives 51 bytes: 1, then the geometry.
    QByteArray state(1, wantedVisible ? char(1) : char(0));
    state.append(rememberedGeometry);
    return state;
}

void GmSubWindow::toggleViewSlot(bool b)
{
    wantedVisible = b;
    // Hiding leaves suppressed as it is; only a request to show lifts it.
    if (b)
        suppressed = false;
    updateVisibility();
}

void GmSubWindow::viewTabChangedSlot(ImageView::ViewTab tab)
{
    // ViewTabs is a flag set; the action stays enabled only when the new tab's bit is in it.
    toggleAction->setEnabled((supportedViewTabs() & tab) != 0);
    updateVisibility();
}

bool GmSubWindow::event(QEvent *e)
{
    // Show and Hide copy the real visibility into the check mark; Close also clears wantedVisible,
    // so the next updateVisibility does not reopen a window the user closed.
    switch (e->type()) {
    case QEvent::Show:
        emit visibilityChanged();
        toggleAction->setChecked(true);
        break;
    case QEvent::Hide:
        emit visibilityChanged();
        toggleAction->setChecked(false);
        break;
    case QEvent::Close:
        wantedVisible = false;
        emit visibilityChanged();
        toggleAction->setChecked(false);
        break;
    case QEvent::ChildRemoved:
        // Forgets the content once it is reparented or destroyed, so setWidget never removes a
        // widget that has left.
        if (static_cast<QChildEvent *>(e)->child() == contentWidget)
            contentWidget = nullptr;
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void GmSubWindow::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        emit escapeKeyPressed(e);
        e->accept();
        break;
    // Backspace is taken here and so never reaches the main window.
    case Qt::Key_Backspace:
        e->accept();
        break;
    default:
        // Key events stop at a window's boundary; a floating panel hands the keys it does not
        // take on to the main window itself.
        e->ignore();
        // A panel that is not a window lets normal propagation carry the ignored key to its
        // parent.
        if (isWindow() && parentWidget())
            QCoreApplication::sendEvent(parentWidget(), e);
        break;
    }
}

void GmSubWindow::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::WindowTitleChange)
        toggleAction->setText(windowTitle());
    QWidget::changeEvent(e);
}
