/*
 * Implements the tool base. Process-wide guarded pointers hold the current tool, the shared
 * exclusive action group and the empty options page. Each tool's constructor builds its action,
 * places it in a menu and a bar, and recomputes the action's enabled state whenever the model, the
 * command queue or the view tab changes. Triggering the action runs selectToolSlot, which
 * uninstalls the old tool, records this one as current, notifies the model and the options host,
 * installs it and moves the view to a supported tab. installSlot is the way to request a tool from
 * code.
 */
#include "workspace/GmTool.h"

#include "model/CvSourceImage.h"
#include "model/GmModel.h"
#include "model/NymaskThread.h"
#include "workspace/GmAction.h"
#include "workspace/NoTool.h"
#include "workspace/ToolOptions.h"
#include "workspace/WorkspaceShell.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// QPointer, so each of these reads as null once its object is destroyed.
QPointer<GmTool> current;
QPointer<QActionGroup> group;
QPointer<QWidget> emptyPage;

ImageView *shellImageView()
{
    WorkspaceShell *shell = WorkspaceShell::instance();
    return shell ? shell->imageView() : nullptr;
}

/// The tab the tools work on: the image view's, or Workspace before a view exists.
ImageView::ViewTab currentViewTab()
{
    ImageView *view = shellImageView();
    return view ? view->currentViewTab() : ImageView::Workspace;
}

// An empty shortcut uses the inherited constructor, which adds no tool-tip suffix.
GmAction *makeToolAction(const QString &name, const QIcon &icon, const QString &shortcut,
                         QObject *parent)
{
    if (shortcut.isEmpty())
        return new GmAction(icon, name, parent);
    return new GmAction(icon, name, parent, QKeySequence(shortcut));
}

void addToBar(QObject *bar, QAction *action)
{
    // A null bar or any other kind of object is ignored.
    if (auto *toolBar = qobject_cast<QToolBar *>(bar))
        toolBar->addAction(action);
    else if (auto *button = qobject_cast<QPushButton *>(bar))
        button->addAction(action);
}

} // namespace

GmTool::GmTool(const QString &name, const QIcon &icon, const QString &shortcut,
               const QString &whatsThis, QObject *actionParent, QWidget *menu, QObject *bar,
               ToolOptions *optionsHost)
    : name(name),
      action(makeToolAction(name, icon, shortcut, actionParent ? actionParent : actionGroup())),
      optionsHost(optionsHost ? optionsHost : ToolOptions::instance())
{
    action->setCheckable(true);
    action->setWhatsThis(whatsThis);
    if (menu)
        menu->addAction(action);
    addToBar(bar, action);

    connect(action, &QAction::triggered, this, &GmTool::selectToolSlot);
    GmModel &model = GmModel::instance();
    connect(&model, &GmModel::tellImageChanged, this, &GmTool::setEnabledSlot);
    connect(&model, &GmModel::smegChanged, this, &GmTool::setEnabledSlot);
    connect(&model, &GmModel::activeRegionChanged, this, &GmTool::setEnabledSlot);
    // When the queue or the view does not exist yet, their changes never refresh this action.
    if (NymaskThread *queue = NymaskThread::instance())
        connect(queue, &NymaskThread::stateChanged, this, &GmTool::setEnabledSlot);
    if (ImageView *view = shellImageView())
        connect(view, &ImageView::viewTabChanged, this, &GmTool::setEnabledSlot);
    // Sets the first enabled state, since no signal has fired yet.
    setEnabledSlot();
}

GmTool::~GmTool()
{
    // A page already destroyed leaves the QPointer null, and deleting null does nothing.
    delete optionsWidget.data();
}

GmTool *GmTool::currentTool()
{
    return current;
}

QActionGroup *GmTool::actionGroup()
{
    if (!group) {
        WorkspaceShell *shell = WorkspaceShell::instance();
        // The cast gives both branches of the conditional the same type.
        QObject *parent
            = shell ? static_cast<QObject *>(shell->shellWidget()) : QCoreApplication::instance();
        group = new QActionGroup(parent);
        group->setExclusive(true);
    }
    return group;
}

QWidget *GmTool::emptyOptionsWidget()
{
    if (!emptyPage)
        emptyPage = createEmptyOptionsWidget();
    return emptyPage;
}

QWidget *GmTool::createEmptyOptionsWidget()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addStretch();
    return page;
}

QCursor GmTool::cursor() const
{
    return QCursor(Qt::ArrowCursor);
}

void GmTool::mousePress(const QMouseEvent *, ImagePointF) { }
void GmTool::mouseMove(const QMouseEvent *, ImagePointF) { }
void GmTool::mouseRelease(const QMouseEvent *, ImagePointF) { }
void GmTool::mouseDoubleClick(const QMouseEvent *, ImagePointF) { }

void GmTool::cancel()
{
    resetDragState();
    if (NoTool *none = NoTool::instance())
        none->installSlot();
}

void GmTool::keyEvent(QKeyEvent *) { }

ImageView::ViewTabs GmTool::supportedViewTabs() const
{
    return ImageView::Workspace;
}

ImageView::ViewTab GmTool::preferredViewTab() const
{
    return ImageView::Workspace;
}

bool GmTool::isBrush() const
{
    return false;
}

QColor GmTool::outlineColour() const
{
    return QColor(0, 0, 0, 255);
}

QColor GmTool::strokeColour() const
{
    return QColor(0, 0, 0, 255);
}

bool GmTool::isEnabled() const
{
    if (!GmModel::instance().sourceImage())
        return false;
    return (supportedViewTabs() & currentViewTab()) != 0;
}

GmTool *GmTool::previousTool() const
{
    return handBackTool;
}

void GmTool::rememberPreviousTool(GmTool *replaced)
{
    // Example: zoom replaces the brush and remembers the brush; pan then replaces zoom and takes
    // zoom's brush, not zoom itself.
    GmTool *own = replaced != nullptr ? replaced->previousTool() : nullptr;
    handBackTool = own != nullptr ? own : replaced;
}

void GmTool::updateButtonState(const QMouseEvent *e)
{
    // Each change first moves the old state into previousButtonState, so the first drag move
    // leaves previous Pressed and current Dragged.
    const auto moveTo = [this](int state) {
        previousButtonState = buttonState;
        buttonState = state;
    };
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (e->button() == Qt::LeftButton)
            moveTo(Pressed);
        break;
    case QEvent::MouseButtonRelease:
        if (e->button() == Qt::LeftButton)
            moveTo(Released);
        break;
    case QEvent::MouseMove:
        // A move after a release, or with no press seen, stays Released even with the button held.
        if ((e->buttons() & Qt::LeftButton) && buttonState != Released)
            moveTo(Dragged);
        break;
    default:
        break;
    }
}

void GmTool::resetDragState()
{
    buttonState = Released;
    previousButtonState = Released;
}

void GmTool::setEnabledSlot()
{
    action->setEnabled(isEnabled());
}

bool GmTool::installSlot()
{
    // Asking for a disabled tool makes the shell choose its default tool and reports failure.
    if (!isEnabled()) {
        if (WorkspaceShell *shell = WorkspaceShell::instance())
            shell->selectDefaultTool();
        return false;
    }
    if (current != this) {
        // The action may lag behind a change that no signal announced yet; a disabled action
        // would ignore the trigger.
        setEnabledSlot();
        // Triggering rather than calling selectToolSlot also checks the action inside the
        // exclusive group.
        action->trigger();
    }
    return true;
}

void GmTool::selectToolSlot()
{
    GmTool *previous = current;
    // Uninstall runs while the old tool is still current; install then gets the old tool, which
    // may be null, or this tool when its action fires again.
    if (previous)
        previous->uninstall(this);
    current = this;
    emit GmModel::instance().toolChanged(this);
    ToolOptions::toolChanged(optionsHost, this);
    install(previous);

    WorkspaceShell *shell = WorkspaceShell::instance();
    ImageView *view = shellImageView();
    // While Space holds a temporary tool, the view tab stays where it is.
    if (view && !shell->holdsSpaceTool())
        view->switchToAllowedTab(supportedViewTabs(), preferredViewTab());
}
