#include "workspace/WorkspaceHarness.h"

#include "model/CvSourceImage.h"
#include "model/GmModel.h"
#include "model/NymaskThread.h"
#include "workspace/ComplexExactTool.h"
#include "workspace/CvAppStyle.h"
#include "workspace/DeleteExactTool.h"
#include "workspace/DeleteLocalTool.h"
#include "workspace/EdgeBlendingTool.h"
#include "workspace/EdgeFindingTool.h"
#include "workspace/EraseExactTool.h"
#include "workspace/GmAction.h"
#include "workspace/GmTool.h"
#include "workspace/HelpText.h"
#include "workspace/ImageView.h"
#include "workspace/NavigationWiring.h"
#include "workspace/NavigatorWindow.h"
#include "workspace/NoTool.h"
#include "workspace/PanTool.h"
#include "workspace/ProgressWindow.h"
#include "workspace/TestRenderTool.h"
#include "workspace/TipWindow.h"
#include "workspace/ToolBarPalette.h"
#include "workspace/ToolOptions.h"
#include "workspace/ViewOptions.h"
#include "workspace/ZoomTool.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

// The order of the steps matters: the view exists before the palette and sub-windows connect to
// its tab signal, the queue is made before any tool, the NoTool is installed before any other tool
// exists, and the menus exist before the brushes and view tools put actions in them.
WorkspaceHarness::WorkspaceHarness()
{
    // Done first, so every widget built below is created while the wrapping style is the
    // application style.
    installStyle();
    setWindowTitle(QStringLiteral("Workspace harness"));
    // Set before showWelcomeTip, which reads them back through productTitle and productTagLine.
    services.title = QStringLiteral("Glim! It");
    services.tagLine = QStringLiteral("product pictures in minutes");

    buildViewTabs();
    queue = std::make_unique<NymaskThread>();
    none = new NoTool(ToolOptions::instance());
    tools.emplace_back(none);
    // Installing the NoTool right away makes it the current tool, which the first test checks.
    none->installSlot();
    // With a null menu and no palette entry, the preview tool is reachable only through
    // testRenderTool.
    previewTool = new TestRenderTool(GmTool::actionGroup(), nullptr, ToolOptions::instance());
    tools.emplace_back(previewTool);
    buildMenus();
    buildToolBars();
    buildBrushes();
    buildEdgeTools();
    buildSubWindows();
    // The view options live in the status bar; the edges box starts greyed until a session.
    viewOptionsPanel = new ViewOptions;
    statusBar()->addPermanentWidget(viewOptionsPanel);
    viewOptionsPanel->setShowVectorEdgesEnabled(false);
    buildViewTools();
    buildZoomCommands();
    showWelcomeTip();

    // Drops on the canvas reach loadFile through this connection, which records the path and opens
    // the image.
    connect(view, &ImageView::loadFile, this, &WorkspaceHarness::loadFile);
}

WorkspaceHarness::~WorkspaceHarness()
{
    // Tools are destroyed first, while the view, palette and model are still alive; then the image
    // is closed and the queue drained, and only after that is the queue itself destroyed.
    deleteTools();
    closeOpenedImage();
    queue.reset();
    // A fresh style of the old name: the wrapped one dies with the application style.
    if (!replacedStyleName.isEmpty())
        QApplication::setStyle(replacedStyleName);
}

void WorkspaceHarness::installStyle()
{
    QStyle *current = QApplication::style();
    // Already wrapped: nothing is replaced and replacedStyleName stays empty, so the destructor
    // leaves the style alone.
    if (qobject_cast<CvAppStyle *>(current) != nullptr)
        return;
    replacedStyleName = current->name();
    // QApplication deletes the old style on setStyle while the application is still its parent;
    // clearing the parent keeps it alive for CvAppStyle to wrap.
    current->setParent(nullptr);
    QApplication::setStyle(new CvAppStyle(current));
}

void WorkspaceHarness::closeOpenedImage()
{
    // Only an image opened through loadFile is closed and waited for; otherwise nothing happens.
    if (!openedImage)
        return;
    openedImage = false;
    GmModel::instance().closeImage();
    // Gives the queue up to 20 seconds to finish its running and queued work, spinning the event
    // loop in slices of at most 10 ms so that events posted meanwhile are handled; once the
    // deadline passes, teardown goes on regardless.
    constexpr int drainMilliseconds = 20000;
    QDeadlineTimer deadline(drainMilliseconds);
    while ((queue->isBusy() || queue->queuedCount() > 0) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void WorkspaceHarness::deleteTools()
{
    // Popping from the back destroys tools newest first, so the NoTool, emplaced first, goes last.
    while (!tools.empty())
        tools.pop_back();
    // These pointers referred to the tools just destroyed; clearing them keeps the accessors and
    // addEdgeToolEntries away from freed objects. The QPointer members clear themselves.
    none = nullptr;
    previewTool = nullptr;
    edgeFinding = nullptr;
    edgeBlending = nullptr;
    deleteExact = nullptr;
    blendExact = nullptr;
    eraseExact = nullptr;
    deleteLocal = nullptr;
    pan = nullptr;
    zoom = nullptr;
}

void WorkspaceHarness::buildViewTabs()
{
    view = new ImageView(this);
    setCentralWidget(view);
    // One label is the page of all three tabs below, so Compose, Effects and Final show the same
    // widget.
    composition = new QLabel(QStringLiteral("Composition"));
    view->addViewTab(composition, tr("2. Compose Picture"),
                     tr("<p><b>Compose Picture</b> (2)</p><p>Set the canvas size the eventual size "
                        "of the picture; resize and rotate your object; and add a new "
                        "background.</p>")
                         + cv::learnMoreParagraph(QStringLiteral("composing_the_picture.htm")),
                     QString(), ImageView::Compose);
    view->addViewTab(
        composition, tr("3. Add Effects"),
        tr("<p><b>Add Effects</b> (3)</p><p>Sharpen your image, add a shadow or "
           "highlight, and insert a logo.</p>")
            + cv::learnMoreParagraph(QStringLiteral("adding_effects_to_the_picture.htm")),
        QString(), ImageView::Effects);
    view->addViewTab(
        composition, tr("4. Final Image"),
        tr("<p><b>Final Image</b> (4)</p><p>See what your final image looks like, "
           "improve the object quality and save what you have created.</p>")
            + cv::learnMoreParagraph(QStringLiteral("creating_and_saving_your_final_image.htm")),
        QString(), ImageView::Final);
}

void WorkspaceHarness::buildMenus()
{
    brushes = menuBar()->addMenu(tr("&Brush"));
    views = menuBar()->addMenu(tr("&View"));
    windows = menuBar()->addMenu(tr("&Window"));
}

void WorkspaceHarness::buildToolBars()
{
    toolPalette = new ToolBarPalette(this);
    addToolBar(Qt::LeftToolBarArea, toolPalette);
    toolPalette->setMovable(false);
    connect(view, &ImageView::viewTabChanged, toolPalette, &ToolBarPalette::viewChanged);
    // The signal reports only later changes, so the palette is synced by hand with the tab shown
    // now.
    toolPalette->viewChanged(view->currentViewTab());

    optionsToolBar = new QToolBar(tr("Options"), this);
    // The name is built from the title, giving "ToolBar:Options".
    optionsToolBar->setObjectName(QStringLiteral("ToolBar:") + optionsToolBar->windowTitle());
    addToolBar(Qt::TopToolBarArea, optionsToolBar);
    optionsToolBar->addWidget(ToolOptions::instance());
}

void WorkspaceHarness::buildBrushes()
{
    QActionGroup *group = GmTool::actionGroup();
    ToolOptions *options = ToolOptions::instance();
    // Raw pointers are taken before any brush is handed to addTool, because each unique_ptr is
    // empty after its move.
    auto exact = std::make_unique<DeleteExactTool>(group, brushes, options);
    auto blend = std::make_unique<ComplexExactTool>(group, brushes, options);
    auto erase = std::make_unique<EraseExactTool>(group, brushes, options);
    auto local = std::make_unique<DeleteLocalTool>(group, brushes, options);
    deleteExact = exact.get();
    blendExact = blend.get();
    eraseExact = erase.get();
    deleteLocal = local.get();
    // The palette lists the local brush first, under the "Delete" caption.
    addTool(std::move(local), ImageView::Workspace, tr("Delete"));
    addTool(std::move(exact), ImageView::Workspace);
    addTool(std::move(blend), ImageView::Workspace);
    addTool(std::move(erase), ImageView::Workspace);

    // Added to the window, so "]" and "[" work wherever focus is inside it; both act on the
    // delete-exact brush only.
    increaseBrushSize = new GmAction(tr("Increase Brush Size"), this, QKeySequence(tr("]")));
    decreaseBrushSize = new GmAction(tr("Decrease Brush Size"), this, QKeySequence(tr("[")));
    addAction(increaseBrushSize);
    addAction(decreaseBrushSize);
    connect(increaseBrushSize, &QAction::triggered, deleteExact,
            &BrushingTool::increaseBrushSizeSlot);
    connect(decreaseBrushSize, &QAction::triggered, deleteExact,
            &BrushingTool::decreaseBrushSizeSlot);
}

void WorkspaceHarness::buildEdgeTools()
{
    // Before any image: the edge-finding panel starts each session's first analysis. Their
    // palette entries wait for the navigation group (see adopt).
    edgeFinding = new EdgeFindingTool(GmTool::actionGroup(), ToolOptions::instance());
    // Owned by the vector at once but not yet on the palette; addEdgeToolEntries lists them later.
    tools.emplace_back(edgeFinding);
    edgeBlending = new EdgeBlendingTool(GmTool::actionGroup(), ToolOptions::instance());
    tools.emplace_back(edgeBlending);
}

void WorkspaceHarness::addEdgeToolEntries()
{
    // The flag lists the tools once, and the null checks skip the listing after deleteTools has
    // cleared the pointers.
    if (edgeToolsListed || !edgeFinding || !edgeBlending)
        return;
    edgeToolsListed = true;
    // Only the edge-finding entry carries the "Edges" caption; the edge-blending entry passes
    // none.
    toolPalette->addTool(edgeFinding->toolAction(), edgeFinding->supportedViewTabs(), tr("Edges"));
    toolPalette->addTool(edgeBlending->toolAction(), edgeBlending->supportedViewTabs());
}

void WorkspaceHarness::buildSubWindows()
{
    tip = new TipWindow(this, windows, tr("Ctrl+T"));
    // Given no menu or shortcut and left out of subWindows, so tab changes and the Tab key never
    // touch the navigator's visibility.
    navigator = new NavigatorWindow(this, nullptr, QString());
    viewer = new ProgressWindow(this, windows, tr("F6"));
    NavigationWiring::connectNavigator(navigator, view);
    subWindows.append(tip);
    subWindows.append(viewer);
    // wantedVisible is set before updateVisibility reads it, so each managed window is asked to
    // show at once.
    for (GmSubWindow *window : std::as_const(subWindows)) {
        connect(view, &ImageView::viewTabChanged, window, &GmSubWindow::viewTabChangedSlot);
        window->wantedVisible = true;
        window->updateVisibility();
    }
    // Runs on the next pass of the event loop, after the constructor has returned, using the
    // geometry the window has then; with this as context, the call is dropped if the harness is
    // destroyed first.
    QTimer::singleShot(0, this, &WorkspaceHarness::placeSubWindows);
}

void WorkspaceHarness::placeSubWindows()
{
    // The viewer, a square as wide as the tip window would like to be, at the right-hand side;
    // the tip window below it.
    constexpr int topOffset = 80;
    const QRect frame = geometry();
    // Example: frame right edge 899, top 0, tip preferred width 300 gives a 300 by 300 viewer at
    // (599, 80), and the tip one pixel below the viewer's frame bottom, right-aligned to 899 by
    // its own width.
    const int side = tip->sizeHint().width();
    viewer->smallSize = side;
    viewer->setMinimumSize(side, side);
    viewer->defaultPosition = QPoint(frame.right() - side, frame.top() + topOffset);
    viewer->resize(side, side);
    viewer->move(viewer->defaultPosition);
    // Stored after sizing and moving, so the remembered geometry is the placed one.
    viewer->rememberGeometry();
    tip->defaultPosition
        = QPoint(frame.right() - tip->width(), viewer->frameGeometry().bottom() + 1);
    tip->move(tip->defaultPosition);
    tip->rememberGeometry();
}

void WorkspaceHarness::buildViewTools()
{
    auto panning = std::make_unique<PanTool>(GmTool::actionGroup(), views, ToolOptions::instance());
    // Read before the call because argument evaluation order is unspecified: the unique_ptr might
    // already be moved into the parameter when supportedViewTabs ran.
    const int panTabs = panning->supportedViewTabs();
    // As the first tool under "Navigation", pan makes adopt list the edge tools ahead of it.
    pan = addTool(std::move(panning), panTabs, tr("Navigation"));
    auto zooming
        = std::make_unique<ZoomTool>(GmTool::actionGroup(), views, ToolOptions::instance());
    const int zoomTabs = zooming->supportedViewTabs();
    zoom = addTool(std::move(zooming), zoomTabs);
    // Space installs pan unless setPanTool replaces it.
    spacePanTool = pan;

    NavigationWiring::connectTools(pan, zoom, view, navigator);
}

void WorkspaceHarness::buildZoomCommands()
{
    fitOnScreen = views->addAction(tr("&Fit on Screen"));
    fitOnScreen->setShortcut(QKeySequence(tr("Ctrl+0")));
    actualPixels = views->addAction(tr("Actual Pixels"));
    actualPixels->setShortcut(QKeySequence(tr("Alt+Ctrl+0")));
    zoomIn = views->addAction(tr("Zoom &In"));
    zoomIn->setShortcuts({QKeySequence(tr("=")), QKeySequence(tr("+")), QKeySequence(tr("Ctrl+=")),
                          QKeySequence(tr("Ctrl++"))});
    zoomOut = views->addAction(tr("Zoom &Out"));
    zoomOut->setShortcuts({QKeySequence(tr("-")), QKeySequence(tr("Ctrl+-"))});
    NavigationWiring::connectZoomCommands(zoomIn, zoomOut, zoom, navigator);
    NavigationWiring::connectScaleCommands(fitOnScreen, actualPixels, view);
}

void WorkspaceHarness::showWelcomeTip()
{
    // With the services set in the constructor, the text starts "Welcome to Glim! It — product
    // pictures in minutes.", which the first test checks.
    TipWindow::showTip(
        tr("<p>Welcome to <b>%1</b> &mdash; %2.</p><p><b>How to use the Tip Window?</b></p>"
           "<p>Point at an area of interest in the interface and hold for a couple of seconds. In "
           "this <b>Tip</b> window you will find:</p><p><ul><li>A brief description of the "
           "area.</li><li>Details on how to use it.</li><li>Suggestions of what to consider "
           "doing next.</li><li>Link(s) to the manual for further reading.</li></ul></p>")
            .arg(services.productTitle(), services.productTagLine()));
}

// addTool keeps the typed pointer for its caller; this takes ownership through the base type.
void WorkspaceHarness::adopt(std::unique_ptr<GmTool> tool, int tabs, const QString &groupLabel)
{
    // The main window's palette lists the edge tools between the masking tools and navigation.
    if (groupLabel == tr("Navigation"))
        addEdgeToolEntries();
    toolPalette->addTool(tool->toolAction(), tabs, groupLabel);
    // Moving the unique_ptr leaves the tool object in place, so the pointer addTool returned stays
    // valid.
    tools.push_back(std::move(tool));
    // The main window builds its tools before it connects the palette, so the tools' enabled
    // states follow a tab change before the palette picks a tool: keep the palette last.
    disconnect(view, &ImageView::viewTabChanged, toolPalette, &ToolBarPalette::viewChanged);
    // Qt calls slots in connection order, so reconnecting places the palette after any tab-change
    // connections the new tool made.
    connect(view, &ImageView::viewTabChanged, toolPalette, &ToolBarPalette::viewChanged);
}

void WorkspaceHarness::selectDefaultTool()
{
    NoTool::selectDefaultTool();
}

QBrush WorkspaceHarness::cutoutBackgroundBrush() const
{
    return QBrush(Qt::white);
}

void WorkspaceHarness::tabPressed(bool shift)
{
    // Tab selects state 1 and Shift+Tab state 2; the same key again returns to 0. Example: 0, Tab
    // gives 1, Shift+Tab gives 2, Shift+Tab gives 0.
    const int target = shift ? 2 : 1;
    panelsHidden = panelsHidden == target ? 0 : target;
    // The options bar is hidden only in state 1; state 2 keeps it and, like state 1, suppresses
    // the sub-windows.
    optionsToolBar->setVisible(panelsHidden != 1);
    for (GmSubWindow *window : std::as_const(subWindows)) {
        window->suppressed = panelsHidden != 0;
        window->updateVisibility();
    }
}

void WorkspaceHarness::keyPressEvent(QKeyEvent *e)
{
    // Auto-repeat is ignored so that holding Space records the tool once instead of overwriting
    // spaceHeldTool with the pan tool.
    if (e->isAutoRepeat())
        return;
    GmTool *current = GmTool::currentTool();
    // Escape alone or Ctrl+period counts as cancel; with no current tool, a cancel key only falls
    // through to the forwarding below.
    const bool cancelKey = e->key() == Qt::Key_Escape
        || (e->key() == Qt::Key_Period && e->modifiers() == Qt::ControlModifier);
    if (cancelKey && current) {
        current->cancel();
    } else if (e->key() == Qt::Key_Space) {
        if (e->modifiers() == Qt::NoModifier) {
            // Recorded even when pan is disabled or already current; in the latter case the
            // release finds pan current and reinstalls it.
            spaceHeldTool = current;
            if (spacePanTool && spacePanTool->isEnabled() && spacePanTool != current)
                spacePanTool->installSlot();
        } else {
            // Space with any modifier forgets the held tool, so its release restores nothing.
            spaceHeldTool = nullptr;
        }
    }
    // Read again, so the event reaches the pan tool when Space has just installed it.
    if (GmTool *tool = GmTool::currentTool())
        tool->keyEvent(e);
}

void WorkspaceHarness::keyReleaseEvent(QKeyEvent *e)
{
    if (e->isAutoRepeat())
        return;
    // spaceHeldTool is a QPointer and reads null if that tool was destroyed while Space was down.
    if (e->key() == Qt::Key_Space && spaceHeldTool) {
        // Handed back while still held, so that the tool does not switch the view tab.
        if (spacePanTool && GmTool::currentTool() == spacePanTool)
            spaceHeldTool->installSlot();
        spaceHeldTool = nullptr;
    }
    // Forwarded after restoring, so the restored tool receives the release.
    if (GmTool *tool = GmTool::currentTool())
        tool->keyEvent(e);
}

bool WorkspaceHarness::loadFile(const QString &path)
{
    // Recorded before any check, so paths of unreadable files are listed too.
    loadedFiles.append(path);
    GmModel &model = GmModel::instance();
    // The current image is closed even when the new file turns out unreadable, leaving the model
    // with no image.
    model.closeImage();
    auto image = std::make_unique<CvSourceImage>(path);
    // On failure the unique_ptr still owns the image and deletes it on return.
    if (!image->isValid() || !model.setSourceImage(image.get(), nullptr))
        return false;
    image.release(); // the model's now
    // Tells the destructor to close the image and drain the queue.
    openedImage = true;
    return true;
}
