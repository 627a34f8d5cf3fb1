/*
 * Builds the program's main window and keeps it in step with the document model and the background
 * command queue. The constructor creates the tabbed view, file handler, command thread, actions,
 * status bar, menus, sub-windows, tools and zoom wiring in a fixed order, because each step uses
 * objects made by the ones before it. Model and queue signals drive action enabledness, progress
 * display, the title and the menu bar. Closing asks about unsaved changes, then stops the queue
 * taking commands and accepts the close only once it has drained. Key presses go to the current
 * tool, and the space bar switches to a pan tool for as long as it is held.
 */
#include "app/CvMainWindow.h"

#include "app/CvApp.h"
#include "app/FileHandler.h"
#include "app/GasPipe.h"
#include "app/ProblemReportCheck.h"
#include "app/ProductInfo.h"
#include "app/VendorInfo.h"
#include "app/WebBrowser.h"
#include "compose/BackgroundTool.h"
#include "compose/CompressTool.h"
#include "compose/FinalImageWidget.h"
#include "compose/GlimObject.h"
#include "compose/GlimPanTool.h"
#include "compose/GlimWidget.h"
#include "compose/GlimZoomTool.h"
#include "compose/HighlightBrushTool.h"
#include "compose/ImageSizeTool.h"
#include "compose/ImportLogoTool.h"
#include "compose/ShadowTool.h"
#include "compose/SharpenImageTool.h"
#include "model/CvSourceImage.h"
#include "model/GmStatusArray.h"
#include "model/NyCmdGenerateMask.h"
#include "model/NyCmdRedo.h"
#include "model/NyCmdSelect.h"
#include "model/NyCmdUndo.h"
#include "model/NymaskThread.h"
#include "model/SegmentationStuff.h"
#include "workspace/ComplexExactTool.h"
#include "workspace/DeleteExactTool.h"
#include "workspace/DeleteLocalTool.h"
#include "workspace/EdgeBlendingTool.h"
#include "workspace/EdgeFindingTool.h"
#include "workspace/EraseExactTool.h"
#include "workspace/GmAction.h"
#include "workspace/GmSubWindow.h"
#include "workspace/GmTool.h"
#include "workspace/HelpText.h"
#include "workspace/NavigationWiring.h"
#include "workspace/NavigatorWindow.h"
#include "workspace/NoTool.h"
#include "workspace/PanTool.h"
#include "workspace/Pictures.h"
#include "workspace/ProgressWindow.h"
#include "workspace/TestRenderTool.h"
#include "workspace/TipWindow.h"
#include "workspace/ToolBarPalette.h"
#include "workspace/ToolOptions.h"
#include "workspace/ViewOptions.h"
#include "workspace/ZoomTool.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <cmath>

namespace {

// Set by the constructor; the destructor clears it only while it still points at that window.
CvMainWindow *theWindow = nullptr;

// Sentinel for nyUndoStackChangedSlot: a count passed with this value leaves the stored count
// unchanged.
constexpr quint32 keepCount = 0xFFFFFFFFu;
// Progress bar range 0 to 100; commandProgressSlot writes the percent value straight into it.
constexpr int progressMaximum = 100;
constexpr int optionsContainerMinimumHeight = 30;
constexpr int optionsLayoutMinimumHeight = 42;
constexpr int optionsMarginSide = 7;
constexpr int optionsMarginTopBottom = 2;
// Fraction trimmed from each side of the available screen area: on 1920 x 1080, dx = 192 and dy =
// 108, which leaves a 1536 x 864 rectangle.
constexpr double arrangementMarginFraction = 0.1;
constexpr int panelRightGap = 26;
constexpr int viewerTopGap = 12;
// Scales the tip window's size-hint height: a hint 200 pixels high gives a tip 220 pixels high.
constexpr double tipHeightFactor = 1.1;
// Bit mask tested against the current tab in viewTabChangedSlot; these tabs show the masking menus
// and the status bar.
constexpr int masksTabs = ImageView::Source | ImageView::Workspace | ImageView::CutOut;
constexpr int compositionTabs = ImageView::Compose | ImageView::Effects;
// The three mark kinds cleared together by Clean All and passed to the select command queued by
// Revert.
constexpr NyPixelStatus markStatuses = NyStatusKeep | NyStatusDelete | NyStatusBlend;

const QString persistVersionKey = QStringLiteral("PersistVersion");
const QString geometryKey = QStringLiteral("UI/Geometry");
const QString screenModeKey = QStringLiteral("UI/ScreenMode");
const QString maximizedKey = QStringLiteral("UI/Maximized");
const QString normalGeometryKey = QStringLiteral("UI/NormalGeometry");
const QString childStateKey = QStringLiteral("UI/ChildState");
// Prefix for each sub-window's saved state; the window's object name is appended.
const QString subWindowsKey = QStringLiteral("UI/SubWindows/");
const QString glimSettingsGroup = QStringLiteral("UI/GlimGlim/");

/// An open folder, 16 x 13 pixels in five colours.
const char *const openFolderXpm[]
    = {"16 13 5 1",        ". c #040404",      "# c #808304",      "a c None",
       "b c #f3f704",      "c c #f3f7f3",      "aaaaaaaaa...aaaa", "aaaaaaaa.aaa.a.a",
       "aaaaaaaaaaaaa..a", "a...aaaaaaaa...a", ".bcb.......aaaaa", ".cbcbcbcbc.aaaaa",
       ".bcbcbcbcb.aaaaa", ".cbcb...........", ".bcb.#########.a", ".cb.#########.aa",
       ".b.#########.aaa", "..#########.aaaa", "...........aaaaa"};

// Falls back to a fixed title when no application object exists.
QString productTitle()
{
    CvApp *app = CvApp::instance();
    return app ? app->product()->title : QStringLiteral("Glim! It");
}

// With no application object, the window behaves as in interactive mode.
int launchMode()
{
    CvApp *app = CvApp::instance();
    return app ? app->launchMode() : CvApp::Interactive;
}

// Several actions exist only in some launch modes; a null one is skipped.
void setEnabledIf(QAction *action, bool enabled)
{
    if (action)
        action->setEnabled(enabled);
}

void addActionIf(QMenu *menu, QAction *action)
{
    if (action)
        menu->addAction(action);
}

} // namespace

CvMainWindow::CvMainWindow()
{
    // Registered first, so instance() already returns this window while the rest of the
    // constructor runs.
    theWindow = this;
    setWindowTitle(productTitle());
    // An accepted close deletes the window, which is why closeEvent holds the close back until the
    // command queue is empty.
    setAttribute(Qt::WA_DeleteOnClose);
    setIconSize(QSize(toolBarIconSize, toolBarIconSize));

    view = new ImageView(this);
    connect(view, &ImageView::addTabAction, this, &CvMainWindow::addTabAction);
    setCentralWidget(view);
    // Creates composeView, which the two connections below need.
    buildViewTabs();
    connect(&GmModel::instance(), &GmModel::toolChanged, composeView, &GlimWidget::toolChangedSlot);
    connect(&GmModel::instance(), &GmModel::cursorChanged, composeView,
            &GlimWidget::cursorChangedSlot);

    // Must exist before createActions, which connects the Open, Save and Close actions to it.
    fileHandler = new FileHandler(this);
    connect(view, &ImageView::loadFile, fileHandler, &FileHandler::loadFile);
    // A recent file replaces the document only after the same question as Open, asked from the
    // event loop once the menu's trigger has returned.
    connect(&recentFilesMapper, &QSignalMapper::mappedString, fileHandler, &FileHandler::loadFile,
            Qt::QueuedConnection);

    // Made without a parent; it is either handed to deleteLater by the close sequence or deleted
    // by the destructor.
    commandThread = new NymaskThread;
    connectCommandThread();
    createActions();
    createStatusBar();
    createMenus();
    createSubWindows();
    createTools();
    connectZoom();

    GmModel &model = GmModel::instance();
    connect(model.statusArray(), &GmStatusArray::statusesPresentChanged, this,
            &CvMainWindow::statusesPresentChangedSlot);
    connect(&model, &GmModel::smegChanged, this, &CvMainWindow::updateShowEdgesSlot);
    connect(&model, &GmModel::activeRegionChanged, this, &CvMainWindow::updateShowEdgesSlot);
    connect(&model, &GmModel::resolutionChanged, this, &CvMainWindow::setWindowTitleSlot);
    // subWindows is filled by createSubWindows, so this loop has to come after it.
    for (GmSubWindow *window : std::as_const(subWindows)) {
        connect(view, &ImageView::viewTabChanged, window, &GmSubWindow::viewTabChangedSlot);
        connect(window, &GmSubWindow::escapeKeyPressed, this, &CvMainWindow::escapeKeyPressedSlot);
    }
    connect(view, &ImageView::viewTabChanged, this, &CvMainWindow::viewTabChangedSlot);
    connect(view, &ImageView::viewTabChanged, composeView, &GlimWidget::viewTabChangedSlot);

    // Sizes and shows the window before the start-up image is opened.
    restoreWindowState();
    // Only a control-file launch with an existing control-file reader rereads the file.
    if (launchMode() == CvApp::ControlFileLaunch && GasPipe::instance())
        rereadControlFile();
    // The size tool's canvas is applied now rather than from the event loop, so that an image
    // opened before the loop runs (the start-up image, or one a caller opens at once) is fitted
    // into the canvas the size boxes show, as after File > Open, and the composition it opens
    // with is the one the user sees.
    imageSizeTool->updateCanvasSize();
    // Opens the start-up image after the canvas size is applied.
    openStartUpImage();
    checkProblemReports(this);
    // The update and news requests are started last, once the window exists, and only when the
    // application object provides them.
    if (CvApp *app = CvApp::instance()) {
        if (HttpRequest *update = app->updateRequest())
            update->get(false);
        if (HttpRequest *news = app->newsRequest())
            news->get(false);
    }
}

CvMainWindow::~CvMainWindow()
{
    // Children that die with the window still announce changes: none may reach its slots.
    GmModel::instance().disconnect(this);
    GmModel::instance().statusArray()->disconnect(this);
    view->disconnect(this);
    // Deleted before the tools; the pointer is nulled so no later step uses it.
    delete fileHandler;
    fileHandler = nullptr;
    // The composition tools first: they work on the composition view, a child of this window.
    // (They belong to no one else either, so the window deletes them too.)
    const QList<GmTool *> tools {
        composeZoomTool, composePanTool,    compressTool,    logoTool,       highlightTool,
        shadowTool,      sharpenTool,       imageSizeTool,   backgroundTool, edgeBlendingTool,
        edgeFindingTool, deleteExactTool,   deleteLocalTool, blendExactTool, panTool,
        eraseExactTool,  previewCutoutTool, zoomTool,        noTool};
    // All these tools are made in createTools; they are deleted before the command thread.
    for (GmTool *tool : tools)
        delete tool;
    // A window closed through its own close sequence has handed the queue to deleteLater; one
    // destroyed otherwise takes its queue along.
    delete commandThread;
    // A newer window registered since this one was made stays registered.
    if (theWindow == this)
        theWindow = nullptr;
}

CvMainWindow *CvMainWindow::instance()
{
    return theWindow;
}

void CvMainWindow::buildViewTabs()
{
    // One widget serves both the Compose and the Effects tabs; the Final tab has its own.
    composeView = new GlimWidget;
    finalImageView = new FinalImageWidget;
    struct CompositionTab
    {
        QWidget *page;
        QString label;
        QString whatsThis;
        const char *helpPage;
        ImageView::ViewTab tab;
    };
    const CompositionTab tabs[]
        = {{composeView, tr("2. Compose Picture"),
            tr("<p><b>Compose Picture</b> (2)</p><p>Set the canvas size the eventual size of the "
               "picture; resize and rotate your object; and add a new background.</p>"),
            "composing_the_picture.htm", ImageView::Compose},
           {composeView, tr("3. Add Effects"),
            tr("<p><b>Add Effects</b> (3)</p><p>Sharpen your image, add a shadow or highlight, and "
               "insert a logo.</p>"),
            "adding_effects_to_the_picture.htm", ImageView::Effects},
           {finalImageView, tr("4. Final Image"),
            tr("<p><b>Final Image</b> (4)</p><p>See what your final image looks like, improve the "
               "object quality and save what you have created.</p>"),
            "creating_and_saving_your_final_image.htm", ImageView::Final}};
    for (const CompositionTab &tab : tabs) {
        // Each tab's What's This text gets a learn-more paragraph built from its help page.
        view->addViewTab(tab.page, tab.label,
                         tab.whatsThis + cv::learnMoreParagraph(QString::fromLatin1(tab.helpPage)),
                         QString(), tab.tab);
    }
}

void CvMainWindow::connectCommandThread()
{
    connect(commandThread, &NymaskThread::commandStarted, this, &CvMainWindow::commandStartedSlot);
    connect(commandThread, &NymaskThread::commandFinished, this,
            &CvMainWindow::commandFinishedSlot);
    connect(commandThread, &NymaskThread::commandCancelling, this,
            &CvMainWindow::commandCancellingSlot);
    connect(commandThread, &NymaskThread::commandDiscarded, this,
            &CvMainWindow::commandDiscardedSlot);
    connect(commandThread, &NymaskThread::commandProgress, this,
            [this](int percent, void *) { commandProgressSlot(percent); });
    // Undo enabledness depends on whether the queue is busy, so every state change of the queue
    // rechecks it.
    connect(commandThread, &NymaskThread::stateChanged, this,
            &CvMainWindow::updateUndoRedoEnabledness);
    connect(commandThread, &NymaskThread::deadLibrary, this, &CvMainWindow::deadLibrarySlot);
    connect(commandThread, &NymaskThread::submissionRejectedLibraryDead, this,
            &CvMainWindow::submissionRejectedOnDeadLibSlot);
}

void CvMainWindow::createActions()
{
    // Open, Save, Save As and Close are created only in interactive mode, and Save and Apply only
    // outside it; other code tests these pointers before using them.
    const bool interactive = launchMode() == CvApp::Interactive;
    const QString title = productTitle();
    CvApp *app = CvApp::instance();
    GmModel &model = GmModel::instance();

    if (interactive) {
        QIcon folder;
        folder.addPixmap(QPixmap(openFolderXpm), QIcon::Normal, QIcon::Off);
        openAction = new GmAction(folder, tr("&Open..."), this, QKeySequence(tr("Ctrl+O")));
        openAction->setWhatsThis(tr("Open an image file"));
        connect(openAction, &QAction::triggered, fileHandler, &FileHandler::fileOpenSlot);
        const QIcon saveIcon(cv::picture(QStringLiteral(":glim/tool_save.png")));
        saveAction = new GmAction(saveIcon, tr("&Save"), this, QKeySequence(tr("Ctrl+S")));
        saveAction->setWhatsThis(tr("Save the generated image to a file"));
        connect(saveAction, &QAction::triggered, fileHandler, &FileHandler::fileSaveSlot);
        saveAsAction = new QAction(tr("Save &As..."), this);
        saveAsAction->setWhatsThis(tr("Save the generated image to a file, specifying the file "
                                      "name"));
        connect(saveAsAction, &QAction::triggered, fileHandler, &FileHandler::fileSaveAsSlot);
    }

    // One learn-more paragraph is shared by the Undo and Redo help texts.
    const QString undoHelp
        = cv::learnMoreParagraph(QStringLiteral("touring_glim!_it/undo_and_redo.htm"));
    undoAction = new GmAction(QIcon(cv::picture(QStringLiteral(":images/stock_undo.png"))),
                              tr("&Undo"), this, QKeySequence(tr("Ctrl+Z")));
    undoAction->setWhatsThis(tr("<p><b>Undo</b></p><p>Undo any <b>Delete</b>, <b>Blend</b> or "
                                "<b>Erase</b> strokes. There are an unlimited number of Undo "
                                "steps.</p>")
                             + undoHelp);
    connect(undoAction, &QAction::triggered, this, &CvMainWindow::undoSlot);
    redoAction = new GmAction(QIcon(cv::picture(QStringLiteral(":images/stock_redo.png"))),
                              tr("&Redo"), this, QKeySequence(tr("Ctrl+Y")));
    redoAction->setWhatsThis(tr("<p><b>Redo</b></p><p>Redo any <b>Undo</b> steps.</p>") + undoHelp);
    connect(redoAction, &QAction::triggered, this, &CvMainWindow::redoSlot);

    zoomInAction = new GmAction(QIcon(cv::picture(QStringLiteral(":images/stock_zoom-in.png"))),
                                tr("Zoom &In"), this);
    // Zoom in answers with and without Ctrl, and also to "=", which shares a key with "+" on many
    // keyboard layouts.
    zoomInAction->setShortcuts({QKeySequence(tr("Ctrl++", "Zoom-in shortcut")),
                                QKeySequence(tr("Ctrl+=", "Zoom-in shortcut")),
                                QKeySequence(tr("+", "Zoom-in shortcut")),
                                QKeySequence(tr("=", "Zoom-in shortcut"))});
    zoomOutAction = new GmAction(QIcon(cv::picture(QStringLiteral(":images/stock_zoom-out.png"))),
                                 tr("Zoom &Out"), this);
    zoomOutAction->setShortcuts({QKeySequence(tr("Ctrl+-", "Zoom-out shortcut")),
                                 QKeySequence(tr("-", "Zoom-out shortcut"))});
    fitOnScreenAction = new GmAction(tr("&Fit on Screen"), this, QKeySequence(tr("Ctrl+0")));
    actualPixelsAction = new GmAction(tr("Actual Pixels"), this, QKeySequence(tr("Alt+Ctrl+0")));

    // Commands that sit in no menu and on no bar: their shortcuts stay inactive.
    cleanAllAction
        = new QAction(QIcon(cv::picture(QStringLiteral(":images/tool_filter_clean_all.png"))),
                      tr("&Clean All"), this);
    // These clean actions are enabled and disabled by statusesPresentChangedSlot according to the
    // marks present.
    connect(cleanAllAction, &QAction::triggered, this, &CvMainWindow::cleanAllSlot);
    cleanKeepAction
        = new QAction(QIcon(cv::picture(QStringLiteral(":images/tool_filter_clean_keep.png"))),
                      tr("Clean All &Keep"), this);
    connect(cleanKeepAction, &QAction::triggered, this, &CvMainWindow::cleanKeepSlot);
    cleanDeleteAction
        = new QAction(QIcon(cv::picture(QStringLiteral(":images/tool_filter_clean_delete.png"))),
                      tr("Clean All &Delete"), this);
    connect(cleanDeleteAction, &QAction::triggered, this, &CvMainWindow::cleanDeleteSlot);
    cleanComplexAction
        = new QAction(QIcon(cv::picture(QStringLiteral(":images/tool_filter_clean_complex.png"))),
                      tr("Clean All &Blend"), this);
    connect(cleanComplexAction, &QAction::triggered, this, &CvMainWindow::cleanComplexSlot);
    cleanLastSelectionAction
        = new QAction(QIcon(cv::picture(QStringLiteral(":images/tool_filter_clean_last.png"))),
                      tr("Clean &Last Selection"), this);
    connect(cleanLastSelectionAction, &QAction::triggered, this,
            &CvMainWindow::cleanLastSelectionSlot);
    autoFillAction = new QAction(tr("&Auto-Fill Image"), this);
    autoFillAction->setShortcut(QKeySequence(tr("Ctrl+F")));
    // The auto-fill actions call the model's slots directly, without going through the command
    // queue here.
    connect(autoFillAction, &QAction::triggered, &model, &GmModel::autoFillImageSlot);
    autoFillWithKeepAction = new QAction(tr("Auto-Fill with &Keep"), this);
    connect(autoFillWithKeepAction, &QAction::triggered, &model,
            &GmModel::autoFillImageWithKeepSlot);
    autoFillWithDeleteAction = new QAction(tr("Auto-Fill with &Delete"), this);
    connect(autoFillWithDeleteAction, &QAction::triggered, &model,
            &GmModel::autoFillImageWithDeleteSlot);
    createCutoutAction
        = new QAction(QIcon(cv::picture(QStringLiteral(":images/tool_cmd_mask.png"))),
                      tr("Create Cu&t-Out"), this);
    createCutoutAction->setToolTip(tr("Create Cut-out"));
    createCutoutAction->setShortcut(QKeySequence(tr("Ctrl+U")));
    connect(createCutoutAction, &QAction::triggered, this, &CvMainWindow::generateMaskSlot);

    if (interactive) {
        closeAction = new GmAction(tr("&Close"), this, QKeySequence(tr("Ctrl+W")));
        connect(closeAction, &QAction::triggered, fileHandler, &FileHandler::fileCloseSlot);
    }
    // Exit goes through closeEvent like any other close, including the question about unsaved
    // changes.
    exitAction = new GmAction(tr("E&xit ") + title, this, QKeySequence(tr("Ctrl+Q")));
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    if (!interactive) {
        // Shares Ctrl+S with Save; the two are never made in the same launch mode.
        saveAndApplyAction = new GmAction(tr("&Save and Apply"), this, QKeySequence(tr("Ctrl+S")));
        connect(saveAndApplyAction, &QAction::triggered, this, &CvMainWindow::saveAndApplySlot);
    }
    revertMaskAction = new QAction(tr("&Revert Mask"), this);
    connect(revertMaskAction, &QAction::triggered, this, &CvMainWindow::revertSlot);
    showEdgesAction = new GmAction(tr("Show Object &Edges"), this, QKeySequence(tr("F2")));
    showEdgesAction->setCheckable(true);
    connect(showEdgesAction, &QAction::triggered, &model, &GmModel::signalDirtyImageSlot);
    helpAction = new GmAction(title + tr(" &Help"), this, QKeySequence(tr("F1")));
    connect(helpAction, &QAction::triggered, this, &CvMainWindow::helpSlot);
    tutorialsAction = new QAction(tr("&Tutorials"), this);
    connect(tutorialsAction, &QAction::triggered, this, &CvMainWindow::tutorialsSlot);
    homePageAction = new QAction(tr("%1 Home Page").arg(title), this);
    connect(homePageAction, &QAction::triggered, this, &CvMainWindow::homePageSlot);
    // Without an application object the action is always made; with one, only when the product
    // names a shop page.
    if (!app || !app->product()->backgroundShopPage.isEmpty()) {
        buyBackgroundsAction = new QAction(tr("Buy More Backgrounds"), this);
        connect(buyBackgroundsAction, &QAction::triggered, this, &CvMainWindow::buyBackgroundsSlot);
    }
    checkForUpdatesAction = new QAction(tr("&Check for Updates"), this);
    if (app)
        connect(checkForUpdatesAction, &QAction::triggered, app, &CvApp::checkForUpdate);
    if (!app || !app->newsPageUrl().isEmpty()) {
        latestNewsAction = new QAction(tr("&Latest %1 News").arg(title), this);
        if (app) {
            connect(latestNewsAction, &QAction::triggered, app, &CvApp::checkForNews);
            // Starts from the current news state, then follows each newsAvailability signal.
            latestNewsAction->setEnabled(app->hasNewsPage());
            connect(app, &CvApp::newsAvailability, latestNewsAction, &QAction::setEnabled);
        }
    }
    aboutAction = new QAction(tr("&About ") + title + tr("..."), this);
    connect(aboutAction, &QAction::triggered, this, &CvMainWindow::aboutSlot);

    // A second key for Redo, made as a window shortcut rather than as an action shortcut.
    auto *redoShortcut = new QShortcut(QKeySequence(tr("Ctrl+Shift+Z", "Edit|Redo")), this);
    connect(redoShortcut, &QShortcut::activated, this, &CvMainWindow::redoSlot);

    connect(&model, &GmModel::smegChanged, this, &CvMainWindow::updateGenerateMaskEnablednessSlot);
    connect(commandThread, &NymaskThread::stateChanged, this,
            &CvMainWindow::updateGenerateMaskEnablednessSlot);
    // The shared tool action group that createTools hands to every tool.
    toolActionGroup = GmTool::actionGroup();

    // With no statuses, this disables every mark-dependent action until the model reports marks.
    statusesPresentChangedSlot(0);
    connect(&model, &GmModel::tellImageChanged, this, &CvMainWindow::imageChangedSlot);
    // Runs before viewOptions exists, hence the null test in updateFileActions.
    updateFileActions(nullptr);
    connect(&model, &GmModel::imageAnalysisHasBegun, this,
            &CvMainWindow::imageAnalysisHasBegunSlot);
    connect(&model, &GmModel::activeRegionChanged, this, &CvMainWindow::activeRegionChangedSlot);
    // Sets the auto-fill shortcuts once at start-up; the slot ignores its arguments.
    activeRegionChangedSlot(nullptr, GmModel::Permanent);
    connect(&model, &GmModel::nyUndoStackChanged, this, &CvMainWindow::nyUndoStackChangedSlot);
    connect(commandThread, &NymaskThread::stateChanged, this,
            &CvMainWindow::updateUndoRedoEnabledness);
    // Zero undo and redo counts disable both actions at start-up.
    nyUndoStackChangedSlot(0, 0);
}

void CvMainWindow::createStatusBar()
{
    // Reset to 0 when a command finishes or is discarded.
    progressBar = new QProgressBar;
    progressBar->setWhatsThis(tr("<b>Progress Bar</b><p>Lets you know the time spent and the time "
                                 "remaining until a command is complete.</p>"));
    progressBar->setRange(0, progressMaximum);
    statusBar()->addPermanentWidget(progressBar);

    viewOptions = new ViewOptions;
    statusBar()->addPermanentWidget(viewOptions);
    connect(viewOptions, &ViewOptions::modified, &GmModel::instance(),
            &GmModel::signalDirtyImageSlot);
    // Two-way link between the action and the view options; setChecked emits toggled only when the
    // value changes, so the pair does not loop.
    connect(showEdgesAction, &QAction::toggled, viewOptions, &ViewOptions::setShowVectorEdges);
    connect(viewOptions, &ViewOptions::showVectorEdges, showEdgesAction, &QAction::setChecked);
    // Stays disabled until updateFileActions sees an image.
    viewOptions->setShowVectorEdgesEnabled(false);

    QSizePolicy policy = statusBar()->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::MinimumExpanding);
    statusBar()->setSizePolicy(policy);
}

void CvMainWindow::createMenus()
{
    fileMenu = menuBar()->addMenu(tr("&File"));
    addActionIf(fileMenu, openAction);
    addActionIf(fileMenu, closeAction);
    addActionIf(fileMenu, saveAction);
    addActionIf(fileMenu, saveAsAction);
    addActionIf(fileMenu, saveAndApplyAction);
    addActionIf(fileMenu, revertMaskAction);
    fileMenu->addSeparator();
    // Recent Files exists only when Open does, that is, in interactive mode.
    if (openAction) {
        recentFilesMenu = fileMenu->addMenu(tr("Recent &Files"));
        fileMenu->addSeparator();
    }
    fileMenu->addAction(exitAction);

    brushMenu = menuBar()->addMenu(tr("&Brush"));

    viewMenu = menuBar()->addMenu(tr("&View"));
    // Tab actions from the view are inserted above this separator, at the top of the View menu.
    viewMenuSeparator = viewMenu->addSeparator();
    viewMenu->addAction(showEdgesAction);
    viewMenu->addSeparator();
    viewMenu->addAction(zoomInAction);
    viewMenu->addAction(zoomOutAction);
    viewMenu->addAction(actualPixelsAction);
    viewMenu->addAction(fitOnScreenAction);
    viewMenu->addSeparator();

    // Made here so the compose pan and zoom tools can add to it, then taken off the bar at once;
    // viewTabChangedSlot swaps it with viewMenu.
    composeViewMenu = menuBar()->addMenu(tr("&View"));
    menuBar()->removeAction(composeViewMenu->menuAction());

    windowMenu = menuBar()->addMenu(tr("&Window"));

    helpMenu = menuBar()->addMenu(tr("&Help"));
    helpMenu->addAction(helpAction);
    helpMenu->addAction(tutorialsAction);
    helpMenu->addAction(homePageAction);
    addActionIf(helpMenu, latestNewsAction);
    helpMenu->addSeparator();
    helpMenu->addAction(checkForUpdatesAction);
    addActionIf(helpMenu, buyBackgroundsAction);
    helpMenu->addSeparator();
    helpMenu->addAction(aboutAction);

    if (recentFilesMenu) {
        connect(fileHandler, &FileHandler::recentFilesChanged, this,
                &CvMainWindow::recentFilesChanged);
        // Fills the menu at once, because the signal fires only on later changes.
        recentFilesChanged(fileHandler->recentFiles());
    }

    // The menus' shortcuts work wherever the focus is in the window, also while a menu is out of
    // the menu bar.
    for (QMenu *menu : {fileMenu, viewMenu, windowMenu, brushMenu, helpMenu})
        addActions(menu->actions());
}

void CvMainWindow::createSubWindows()
{
    tipWindow = new TipWindow(this, windowMenu, tr("Ctrl+T"));
    showWelcomeTip();
    // Gets no menu entry and is not added to subWindows, so tab changes, Tab hiding and saved
    // state do not touch it.
    navigatorWindow = new NavigatorWindow(this, nullptr, QString());
    cutoutViewer = new ProgressWindow(this, windowMenu, tr("F6"));

    NavigationWiring::connectNavigator(navigatorWindow, view);

    // Must come before createTools, which gives every tool the toolOptions widget made here.
    createOptionsToolBar();
    subWindows.append(tipWindow);
    subWindows.append(cutoutViewer);
}

void CvMainWindow::createOptionsToolBar()
{
    optionsToolBar = new QToolBar(tr("Options"), this);
    // The object name lets saveState record the tool bar.
    optionsToolBar->setObjectName(QStringLiteral("ToolBar:") + optionsToolBar->windowTitle());
    addToolBar(Qt::TopToolBarArea, optionsToolBar);
    optionsToolBar->setMovable(false);
    auto *container = new QWidget;
    container->setMinimumHeight(optionsContainerMinimumHeight);
    auto *layout = new QHBoxLayout(container);
    layout->setContentsMargins(optionsMarginSide, optionsMarginTopBottom, optionsMarginSide,
                               optionsMarginTopBottom);
    // This second minimum-height call replaces the first, so the container ends up at least 42
    // pixels high.
    container->setMinimumHeight(optionsLayoutMinimumHeight);
    optionsToolBar->addWidget(container);
    toolOptions = ToolOptions::instance();
    // The shared tool-options widget takes all spare width of the bar.
    layout->addWidget(toolOptions, 1);
}

void CvMainWindow::createTools()
{
    QActionGroup *group = toolActionGroup;
    noTool = new NoTool(toolOptions);
    // Installed first, so a current tool exists before any image is loaded; imageChangedSlot and
    // imageAnalysisHasBegunSlot test against it.
    noTool->installSlot();
    previewCutoutTool = new TestRenderTool(group, nullptr, toolOptions);
    deleteExactTool = new DeleteExactTool(group, brushMenu, toolOptions);
    blendExactTool = new ComplexExactTool(group, brushMenu, toolOptions);
    eraseExactTool = new EraseExactTool(group, brushMenu, toolOptions);
    deleteLocalTool = new DeleteLocalTool(group, brushMenu, toolOptions);
    panTool = new PanTool(group, viewMenu, toolOptions);
    zoomTool = new ZoomTool(group, viewMenu, toolOptions);
    // The composition tools work on composeView and go into no menu.
    backgroundTool = new BackgroundTool(group, toolOptions, composeView);
    imageSizeTool = new ImageSizeTool(group, toolOptions, composeView);
    sharpenTool = new SharpenImageTool(group, toolOptions, composeView);
    shadowTool = new ShadowTool(group, toolOptions, composeView);
    highlightTool = new HighlightBrushTool(group, toolOptions, composeView);
    logoTool = new ImportLogoTool(group, toolOptions, composeView);
    compressTool = new CompressTool(group, toolOptions, composeView);
    composePanTool = new GlimPanTool(group, composeViewMenu, toolOptions, composeView);
    composeZoomTool = new GlimZoomTool(group, composeViewMenu, toolOptions, composeView);
    edgeFindingTool = new EdgeFindingTool(group, toolOptions);
    edgeBlendingTool = new EdgeBlendingTool(group, toolOptions);

    // A sharpened image is passed on to the highlight tool.
    connect(sharpenTool, &SharpenImageTool::imageSharpened, highlightTool,
            &HighlightBrushTool::imageSharpened);
    connect(view, &ImageView::viewTabChanged, shadowTool, &ShadowTool::viewTabChangedSlot);
    connect(backgroundTool, &BackgroundTool::backgroundPixmapChanged, imageSizeTool,
            &ImageSizeTool::backgroundImageChangedSlot);

    createToolPalette();

    NavigationWiring::connectTools(panTool, zoomTool, view, navigatorWindow);

    auto *increaseBrushSize = new GmAction(tr("Increase Brush Size"), this, QKeySequence(tr("]")));
    auto *decreaseBrushSize = new GmAction(tr("Decrease Brush Size"), this, QKeySequence(tr("[")));
    addAction(increaseBrushSize);
    addAction(decreaseBrushSize);
    // The bracket keys change brush size through the Delete Exact tool's slots only.
    connect(increaseBrushSize, &QAction::triggered, deleteExactTool,
            &BrushingTool::increaseBrushSizeSlot);
    connect(decreaseBrushSize, &QAction::triggered, deleteExactTool,
            &BrushingTool::decreaseBrushSizeSlot);
}

void CvMainWindow::createToolPalette()
{
    auto *toolPalette = new ToolBarPalette(this);
    // Named like the Options tool bar, so that the saved window state can name it.
    toolPalette->setObjectName(QStringLiteral("ToolBar:Palette"));
    addToolBar(Qt::LeftToolBarArea, toolPalette);
    toolPalette->setMovable(false);
    connect(view, &ImageView::viewTabChanged, toolPalette, &ToolBarPalette::viewChanged);
    // Applies the current tab once, since no tab-change signal has fired yet.
    toolPalette->viewChanged(view->currentViewTab());

    // Skips null tools; a caption is passed for the first tool of some groups.
    const auto addTool = [toolPalette](GmTool *tool, const QString &caption = QString()) {
        if (tool)
            toolPalette->addTool(tool->toolAction(), tool->supportedViewTabs(), caption);
    };
    addTool(deleteLocalTool, tr("Delete"));
    addTool(deleteExactTool);
    addTool(blendExactTool);
    addTool(eraseExactTool);
    // Undo and Redo appear on the palette only in the Workspace tab.
    toolPalette->addTool(undoAction, ImageView::Workspace);
    toolPalette->addTool(redoAction, ImageView::Workspace);
    addTool(edgeFindingTool, tr("Edges"));
    addTool(edgeBlendingTool);
    addTool(panTool, tr("Navigation"));
    addTool(zoomTool);
    addTool(backgroundTool);
    addTool(imageSizeTool);
    addTool(sharpenTool);
    addTool(shadowTool);
    addTool(highlightTool);
    addTool(logoTool);
    addTool(compressTool);
    if (saveAction) {
        toolPalette->addTool(saveAction, ImageView::Final);
        // Save first writes the picture (connected with the action), then shows the quality tool.
        connect(saveAction, &QAction::triggered, compressTool->toolAction(), &QAction::trigger);
    }
    addTool(composePanTool);
    addTool(composeZoomTool);
}

void CvMainWindow::connectZoom()
{
    NavigationWiring::connectZoomCommands(zoomInAction, zoomOutAction, zoomTool, navigatorWindow);
    NavigationWiring::connectScaleCommands(fitOnScreenAction, actualPixelsAction, view);
}

void CvMainWindow::rereadControlFile()
{
    // Start-up read the file already and ended the run if it could not. Should it have gone
    // since, the paths read then still hold; an exception must not leave a half-made window.
    try {
        GasPipe::instance()->read();
    } catch (const ControlFileError &error) {
        // Only logged; the window is built with the paths from the first read.
        qWarning("%s", error.what());
    }
}

void CvMainWindow::openStartUpImage()
{
    switch (launchMode()) {
    case CvApp::Interactive: {
        const QStringList arguments = QCoreApplication::arguments();
        // The first argument after the program name is opened as an image, and any further
        // arguments are ignored; a run with no argument starts empty.
        if (arguments.size() >= 2)
            fileHandler->loadFile(arguments.at(1));
        break;
    }
    case CvApp::ControlFileLaunch:
        if (CvApp *app = CvApp::instance())
            fileHandler->setImage(app->firstLaunchImage(), app->secondLaunchImage());
        break;
    default:
        // The "--gp" launch supplies no images: the window starts empty.
        break;
    }
}

// Command feedback.

void CvMainWindow::commandStartedSlot(NymaskCommand *command)
{
    // The command's status text appears as both the progress bar tooltip and the status message.
    progressBar->setToolTip(command->statusText());
    statusBar()->showMessage(command->statusText());
}

void CvMainWindow::commandProgressSlot(int percent)
{
    progressBar->setValue(percent);
}

void CvMainWindow::commandCancellingSlot(NymaskCommand *)
{
    statusBar()->showMessage(tr("Cancelling..."));
}

void CvMainWindow::commandFinishedSlot(NymaskCommand *)
{
    // Clears what commandStartedSlot and commandCancellingSlot showed.
    progressBar->setValue(0);
    statusBar()->clearMessage();
    progressBar->setToolTip(QString());
}

void CvMainWindow::commandDiscardedSlot(NymaskCommand *)
{
    // Unlike a finished command, a discarded one leaves the status message in place.
    progressBar->setValue(0);
    progressBar->setToolTip(QString());
}

void CvMainWindow::deadLibrarySlot(NymaskCommand *command, const QString &message)
{
    // This product has no project files, so there are no project shortcuts to name.
    const QString noShortcut = tr("none");
    // A null command leaves the operation line empty; both project-file placeholders get the same
    // text.
    QMessageBox box(
        QMessageBox::Critical, tr("Internal Error"),
        tr("<p>Corvel has detected an internal error:</p><p><center>%1</center></p>"
           "<p>while performing the operation:</p><p><center>%2</center></p><p>If "
           "possible, you should Save your work in a<br/>Project File (%3) and then "
           "Exit.</p><p>When you restart Corvel, you can <br/>Load the Project File "
           "(%4) and<br/>continue with your work.</p>")
            .arg(message, command ? command->statusText() : QString(), noShortcut, noShortcut),
        QMessageBox::Ok, this);
    // Modal: blocks until the user dismisses it.
    box.exec();
}

void CvMainWindow::submissionRejectedOnDeadLibSlot(NymaskCommand *)
{
    statusBar()->showMessage(tr("Please save project and exit"));
}

// Undo and redo.

void CvMainWindow::undoSlot()
{
    // Undo switches to the Workspace tab first, then queues the command on the command thread.
    view->switchToAllowedTab(ImageView::Workspace, ImageView::Workspace);
    commandThread->submit(new NyCmdUndo(&GmModel::instance()));
}

void CvMainWindow::redoSlot()
{
    view->switchToAllowedTab(ImageView::Workspace, ImageView::Workspace);
    commandThread->submit(new NyCmdRedo(&GmModel::instance()));
}

// Image change and the first tool.

void CvMainWindow::imageChangedSlot(const CvSourceImage *image)
{
    // A new image brings the welcome tip back; a closed image returns to NoTool unless it is
    // already current.
    if (image) {
        showWelcomeTip();
    } else if (noTool && GmTool::currentTool() != noTool) {
        noTool->installSlot();
    }
    updateFileActions(image);
}

void CvMainWindow::updateFileActions(const CvSourceImage *image)
{
    const bool hasImage = image != nullptr;
    setWindowTitleSlot();
    // Open stays enabled with or without an image.
    setEnabledIf(openAction, true);
    setEnabledIf(closeAction, hasImage);
    setEnabledIf(saveAction, hasImage);
    setEnabledIf(saveAsAction, hasImage);
    for (QAction *action :
         {static_cast<QAction *>(zoomInAction), static_cast<QAction *>(zoomOutAction),
          static_cast<QAction *>(fitOnScreenAction), static_cast<QAction *>(actualPixelsAction),
          autoFillWithKeepAction, autoFillWithDeleteAction})
        setEnabledIf(action, hasImage);
    if (viewOptions) // made after the actions' first update
        viewOptions->setShowVectorEdgesEnabled(hasImage);
    showEdgesAction->setEnabled(hasImage);
    // Edges are shown whenever an image arrives; through the toggled connection this also updates
    // viewOptions.
    showEdgesAction->setChecked(hasImage);
}

void CvMainWindow::showWelcomeTip()
{
    CvApp *app = CvApp::instance();
    // Without an application object the tip has no tag line.
    const QString tagLine = app ? app->product()->translatedSlogan() : QString();
    TipWindow::showTip(
        tr("<p>Welcome to <b>%1</b> &mdash; %2.</p><p><b>How to use the Tip Window?</b></p>"
           "<p>Point at an area of interest in the interface and hold for a couple of seconds. In "
           "this <b>Tip</b> window you will find:</p><p><ul><li>A brief description of the "
           "area.</li><li>Details on how to use it.</li><li>Suggestions of what to consider "
           "doing next.</li><li>Link(s) to the manual for further reading.</li></ul></p>")
            .arg(productTitle(), tagLine));
}

void CvMainWindow::imageAnalysisHasBegunSlot()
{
    // Acts only while no tool has been chosen: the start of analysis then switches to Workspace
    // and picks the Delete Local brush.
    if (GmTool::currentTool() != noTool)
        return;
    view->switchToAllowedTab(ImageView::Workspace, ImageView::Workspace);
    if (deleteLocalTool)
        deleteLocalTool->installSlot();
}

void CvMainWindow::selectDefaultTool()
{
    NoTool::selectDefaultTool();
}

QBrush CvMainWindow::cutoutBackgroundBrush() const
{
    return QBrush(Qt::white);
}

// Enabledness of the editing actions.

void CvMainWindow::statusesPresentChangedSlot(NyPixelStatus statuses)
{
    const bool keep = statuses & NyStatusKeep;
    const bool del = statuses & NyStatusDelete;
    const bool blend = statuses & NyStatusBlend;
    const bool any = keep || del || blend;
    cleanAllAction->setEnabled(any);
    cleanKeepAction->setEnabled(keep);
    cleanDeleteAction->setEnabled(del);
    cleanComplexAction->setEnabled(blend);
    cleanLastSelectionAction->setEnabled(any);
    // Enabled only when exactly one of Keep and Delete is present: Keep alone gives true, both or
    // neither give false.
    autoFillAction->setEnabled(keep != del);
    updateGenerateMaskEnablednessSlot();
    // Remembered so that viewTabChangedSlot can re-enable Revert on the way back to a masking tab.
    marksPresent = any;
    // Revert is offered only on the Workspace tab.
    revertMaskAction->setEnabled(any && view->currentViewTab() == ImageView::Workspace);
    // Blend marks alone do not enable Save and Apply.
    setEnabledIf(saveAndApplyAction, keep || del);
}

void CvMainWindow::nyUndoStackChangedSlot(quint32 numUndos, quint32 numRedos)
{
    // Example: (keepCount, 3) sets the redo count to 3 and leaves the undo count as it was.
    if (numUndos != keepCount)
        undoCount = numUndos;
    if (numRedos != keepCount)
        redoCount = numRedos;
    updateUndoRedoEnabledness();
}

bool CvMainWindow::queueIsEmpty() const
{
    // A null queue, after the close sequence has handed it off, counts as empty.
    return !commandThread || (!commandThread->isBusy() && commandThread->queuedCount() == 0);
}

void CvMainWindow::updateUndoRedoEnabledness()
{
    // Undo also waits for an idle, empty queue; Redo depends only on its count.
    undoAction->setEnabled(queueIsEmpty() && undoCount != 0);
    redoAction->setEnabled(redoCount != 0);
}

void CvMainWindow::updateGenerateMaskEnablednessSlot()
{
    GmModel &model = GmModel::instance();
    const SegmentationStuff *image = model.segmentationStuff();
    // Analysis counts when it is finished or still running.
    const bool analysis = image && (image->hasAnalysis() || !image->runningAnalysis.isNull());
    const bool marks
        = (model.statusArray()->statusesPresent() & (NyStatusKeep | NyStatusDelete)) != 0;
    // Create Cut-Out needs analysis and at least one Keep or Delete mark; Blend marks alone are
    // not enough.
    createCutoutAction->setEnabled(analysis && marks);
}

void CvMainWindow::updateShowEdgesSlot()
{
    // The show-edges box follows the image alone in this product (no patches exist).
}

void CvMainWindow::activeRegionChangedSlot(GmRegion *, GmModel::Permanence)
{
    // On every region change the keys go to the image-wide auto-fill actions, and the model's
    // patch actions lose theirs, whatever region is active.
    autoFillWithKeepAction->setShortcut(QKeySequence(tr("Ctrl+Shift+K")));
    autoFillWithDeleteAction->setShortcut(QKeySequence(tr("Ctrl+Shift+D")));
    GmModel &model = GmModel::instance();
    model.autoFillPatchWithKeepAction()->setShortcut(QKeySequence());
    model.autoFillPatchWithDeleteAction()->setShortcut(QKeySequence());
}

void CvMainWindow::cleanAllSlot()
{
    // Clears all three mark kinds at once.
    GmModel::instance().cleanMask(markStatuses);
}

void CvMainWindow::cleanKeepSlot()
{
    GmModel::instance().cleanMask(NyStatusKeep);
}

void CvMainWindow::cleanDeleteSlot()
{
    GmModel::instance().cleanMask(NyStatusDelete);
}

void CvMainWindow::cleanComplexSlot()
{
    GmModel::instance().cleanMask(NyStatusBlend);
}

void CvMainWindow::cleanLastSelectionSlot()
{
    GmModel::instance().cleanLastSelection();
}

void CvMainWindow::generateMaskSlot()
{
    GmModel::instance().generateMaskSlot();
}

// Revert, save and apply.

void CvMainWindow::revertSlot()
{
    // Disabled at once; statusesPresentChangedSlot enables it again when marks change.
    revertMaskAction->setEnabled(false);
    view->switchToAllowedTab(ImageView::Workspace, ImageView::Workspace);
    GmModel &model = GmModel::instance();
    // The select command is queued before the blend image is reverted directly on the model.
    commandThread->submit(new NyCmdSelect(&model, markStatuses, NyStatusKeep));
    model.revertBlendImage();
    // Turns edges back on after the revert.
    showEdgesAction->setChecked(true);
}

void CvMainWindow::saveAndApplySlot()
{
    // With this at 0, confirmDiscardChanges returns true without asking, so the close below keeps
    // the CloseKeep status.
    askBeforeDiscard = 0;
    // The cut-out is regenerated only when the modification count differs from the one recorded at
    // the last cut-out; as a non-cancellable command it holds the close until it has run.
    if (commandThread
        && commandThread->modificationCount() != NyCmdGenerateMask::cutoutModificationCount.load())
        commandThread->submit(new NyCmdGenerateMask(&GmModel::instance()),
                              NymaskThread::NotCancellable);
    // Goes through closeEvent, which waits for the queue before the window ends.
    close();
}

// Links.

void CvMainWindow::openLink(const QString &address)
{
    WebBrowser::open(QUrl(address));
}

void CvMainWindow::homePageSlot()
{
    CvApp *app = CvApp::instance();
    if (!app)
        return;
    const QString home = app->product()->webAddress;
    // Falls back to the vendor's address when the product has none.
    openLink(home.isEmpty() ? app->vendor()->webAddress : home);
}

void CvMainWindow::buyBackgroundsSlot()
{
    if (CvApp *app = CvApp::instance())
        openLink(app->buyBackgroundsUrl());
}

void CvMainWindow::helpSlot()
{
    if (CvApp *app = CvApp::instance())
        openLink(app->onlineHelpUrl());
}

void CvMainWindow::tutorialsSlot()
{
    if (CvApp *app = CvApp::instance())
        openLink(app->tutorialsUrl());
}

void CvMainWindow::aboutSlot()
{
    if (CvApp *app = CvApp::instance())
        app->showAbout(this);
}

// Title, panels, menus.

void CvMainWindow::setWindowTitleSlot()
{
    CvSourceImage *source = GmModel::instance().sourceImage();
    if (!source) {
        // Without an image the title is the product title alone.
        setWindowTitle(QStringLiteral("%1").arg(productTitle()));
        return;
    }
    // Refreshed before reading its size; a result looks like "Title: photo.png (800 x 600)".
    source->refreshPixmap();
    const QPixmap &pixmap = source->displayPixmap();
    setWindowTitle(QStringLiteral("%1: %2 (%3 x %4)")
                       .arg(productTitle(), QFileInfo(source->fileName()).fileName())
                       .arg(pixmap.width())
                       .arg(pixmap.height()));
}

void CvMainWindow::tabPressed(bool shift)
{
    // States: 0 shows everything, 1 hides the options bar and suppresses the panels, 2 suppresses
    // only the panels. Tab goes 0 to 1 to 0 (2 to 1); Shift+Tab goes 0 or 1 to 2, and 2 to 0.
    // panelHidingState must stay within 0 to 2.
    static constexpr int next[3][2] = {{1, 2}, {0, 2}, {1, 0}};
    panelHidingState = next[panelHidingState][shift ? 1 : 0];
    optionsToolBar->setVisible(panelHidingState != 1);
    for (GmSubWindow *window : std::as_const(subWindows)) {
        window->suppressed = panelHidingState != 0;
        window->updateVisibility();
    }
    // Takes focus back to the main window after sub-windows change visibility.
    activateWindow();
}

void CvMainWindow::recentFilesChanged(const QStringList &files)
{
    if (!recentFilesMenu)
        return;
    // Mappings are removed before clear(), which deletes the menu's own entries, so the mapper
    // keeps no pointers to deleted actions.
    for (QAction *action : recentFilesMenu->actions())
        recentFilesMapper.removeMappings(action);
    recentFilesMenu->clear();
    // An empty list leaves a disabled, empty submenu.
    recentFilesMenu->setEnabled(!files.isEmpty());
    for (const QString &path : files) {
        QAction *entry = recentFilesMenu->addAction(path);
        connect(entry, &QAction::triggered, &recentFilesMapper, qOverload<>(&QSignalMapper::map));
        // The mapper sends the path through mappedString to the queued loadFile connection made in
        // the constructor.
        recentFilesMapper.setMapping(entry, path);
    }
}

void CvMainWindow::viewTabChangedSlot(ImageView::ViewTab tab)
{
    QMenuBar *bar = menuBar();
    // Source, Workspace and CutOut are masking tabs; Compose, Effects and Final are not.
    const bool masking = (tab & masksTabs) != 0;
    QSlider *opacitySlider = viewOptions->opacitySliderWidget();
    QLabel *opacityLabel = viewOptions->opacityLabelWidget();
    if (masking) {
        bar->removeAction(composeViewMenu->menuAction());
        // Masking tabs put View back before Window and Brush before View, and re-enable Revert
        // only if marks exist.
        bar->insertMenu(windowMenu->menuAction(), viewMenu);
        bar->insertMenu(viewMenu->menuAction(), brushMenu);
        statusBar()->setEnabled(true);
        revertMaskAction->setEnabled(marksPresent);
    } else {
        // Other tabs show the composition View menu instead, drop the Brush menu, and disable the
        // status bar and Revert.
        bar->removeAction(viewMenu->menuAction());
        bar->insertMenu(windowMenu->menuAction(), composeViewMenu);
        bar->removeAction(brushMenu->menuAction());
        statusBar()->setEnabled(false);
        revertMaskAction->setEnabled(false);
    }
    if (opacitySlider)
        opacitySlider->setEnabled(masking);
    if (opacityLabel)
        opacityLabel->setEnabled(masking);
}

void CvMainWindow::escapeKeyPressedSlot(QKeyEvent *e)
{
    // Escape in a sub-window is handled as in the main window, so the current tool cancels.
    keyPressEvent(e);
}

void CvMainWindow::addTabAction(QAction *action)
{
    // Inserted before the separator, so the tab actions sit at the top of the View menu.
    viewMenu->insertAction(viewMenuSeparator, action);
}

// Keys.

void CvMainWindow::keyPressEvent(QKeyEvent *e)
{
    // Auto-repeat is ignored, so holding space does not re-enter the pan switch.
    if (e->isAutoRepeat())
        return;
    GmTool *current = GmTool::currentTool();
    // Escape or Ctrl+Period cancels the current tool.
    const bool cancelKey = e->key() == Qt::Key_Escape
        || (e->key() == Qt::Key_Period && e->modifiers() == Qt::ControlModifier);
    if (cancelKey) {
        if (current)
            current->cancel();
    } else if (e->key() == Qt::Key_Space) {
        // Space with any modifier forgets the remembered tool instead of panning.
        if (e->modifiers() != Qt::NoModifier) {
            spacePanReturnTool = nullptr;
        } else if (panTool && current != panTool && panTool->isEnabled()) {
            spacePanReturnTool = current;
            panTool->installSlot();
        } else if (composePanTool && current != composePanTool && composePanTool->isEnabled()) {
            spacePanReturnTool = current;
            composePanTool->installSlot();
        }
    }
    // The key also goes to whichever tool is now current, the pan tool after a switch.
    if (GmTool *tool = GmTool::currentTool())
        tool->keyEvent(e);
}

void CvMainWindow::keyReleaseEvent(QKeyEvent *e)
{
    if (e->isAutoRepeat())
        return;
    if (e->key() == Qt::Key_Space && spacePanReturnTool) {
        GmTool *current = GmTool::currentTool();
        // Handed back while still remembered, so that the tool keeps the view tab.
        if (current && (current == panTool || current == composePanTool))
            spacePanReturnTool->installSlot();
        // Cleared in every case, so a later release restores nothing.
        spacePanReturnTool = nullptr;
    }
    if (GmTool *tool = GmTool::currentTool())
        tool->keyEvent(e);
}

void CvMainWindow::contextMenuEvent(QContextMenuEvent *e)
{
    // Walks up from the widget under the pointer; over a tool bar or the menu bar, the main
    // window's context menu is not shown.
    for (QWidget *w = childAt(e->pos()); w && w != this; w = w->parentWidget()) {
        if (qobject_cast<QToolBar *>(w) || qobject_cast<QMenuBar *>(w))
            return;
    }
    QMainWindow::contextMenuEvent(e);
}

// Unsaved changes and closing.

bool CvMainWindow::confirmDiscardChanges(const QString &title)
{
    CvApp *app = CvApp::instance();
    const auto setStatus = [app](int status) {
        if (app)
            app->setCloseStatus(status);
    };
    // Starts as CloseKeep; later steps change it to untouched or discarded, and cancelling leaves
    // CloseKeep.
    setStatus(CvApp::CloseKeep);
    // In launch mode 0 the saved final picture is the user's work: a composition changed since
    // it was saved, or since the image opened, is unsaved even when the masks are untouched or
    // saved.
    const bool interactive = launchMode() == CvApp::Interactive;
    const bool compositionChanged = interactive && GlimObject::instance()->changedSinceSave();
    // An untouched model with an unchanged composition closes without a question.
    if (GmModel::instance().isUntouched() && !compositionChanged) {
        setStatus(CvApp::CloseUntouched);
        return true;
    }
    if (interactive && commandThread && !compositionChanged) {
        const int count = commandThread->modificationCount();
        // Example: 5 modifications with the image last saved at count 5 close without a question,
        // but 6 reaches the question.
        if (count == 0 || count == fileHandler->imageSaveCount()) {
            setStatus(CvApp::CloseUntouched);
            return true;
        }
    }
    // The Save and Apply path: returns with CloseKeep, so the control-file output step writes the
    // output pixels.
    if (askBeforeDiscard == 0)
        return true;
    const auto answer = QMessageBox::warning(
        this, title,
        tr("You have made unsaved changes that will be lost.\nDo you wish to discard these "
           "changes?"),
        QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
    // Any answer other than Discard, including closing the box, cancels the close.
    if (answer != QMessageBox::Discard)
        return false;
    setStatus(CvApp::CloseDiscarded);
    return true;
}

void CvMainWindow::closeEvent(QCloseEvent *e)
{
    // Second pass: drainQueueAndClose set this flag and tied the queue's closureComplete signal to
    // close().
    if (closeConfirmed) {
        // Only the queue running empty ends the window: a close asked for while commands still
        // run (a second Exit, the window manager) would delete the window under them.
        if (!queueIsEmpty()) {
            e->ignore();
            return;
        }
        QApplication::restoreOverrideCursor();
        commandThread->deleteLater();
        commandThread = nullptr;
        e->accept();
        return;
    }
    // The queue accepts commands again before the question, since the user may cancel the close.
    if (!commandThread->isAccepting())
        commandThread->setAccepting(true);
    if (!confirmDiscardChanges(tr("Unsaved changes"))) {
        e->ignore();
        return;
    }
    statusBar()->showMessage(tr("Exiting ") + productTitle() + tr("..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The window is disabled so no input reaches it while the queue drains.
    setEnabled(false);
    // The state is saved before the image is closed and the queue drained.
    saveWindowState();
    GmModel::instance().closeImage();
    drainQueueAndClose(e);
}

void CvMainWindow::drainQueueAndClose(QCloseEvent *e)
{
    // New commands are refused, and the remaining ones get a higher priority.
    commandThread->setAccepting(false);
    commandThread->setPriority(QThread::HighPriority);
    if (!queueIsEmpty()) {
        // The wait cursor and the disabled window stay until closureComplete calls close() again.
        connect(commandThread, &NymaskThread::closureComplete, this, &QWidget::close);
        closeConfirmed = true;
        e->ignore();
        return;
    }
    QApplication::restoreOverrideCursor();
    // The pointer is nulled, so the destructor's delete does nothing.
    commandThread->deleteLater();
    commandThread = nullptr;
    e->accept();
}

// Window state.

void CvMainWindow::saveWindowState()
{
    QSettings settings;
    settings.setValue(persistVersionKey, layoutVersion);
    settings.setValue(geometryKey, saveGeometry());
    settings.setValue(screenModeKey, screenMode);
    // Shown before saveState, so a bar hidden with Tab is not stored as hidden.
    if (optionsToolBar->isHidden())
        optionsToolBar->show();
    settings.setValue(childStateKey, saveState(layoutVersion));
    for (GmSubWindow *window : std::as_const(subWindows))
        settings.setValue(subWindowsKey + window->objectName(), window->saveState());
    // Maximised state and normal geometry are updated only in screen mode 0; otherwise the last
    // values kept are written.
    if (screenMode == 0) {
        savedMaximized = windowState().testFlag(Qt::WindowMaximized);
        savedNormalGeometry = normalGeometry();
    }
    settings.setValue(maximizedKey, savedMaximized);
    settings.setValue(normalGeometryKey, savedNormalGeometry);
    if (composeView)
        settings.setValue(glimSettingsGroup, QVariantList());
}

// Reads nothing from the settings: it sizes the window with 10 % margins, shows the sub-windows,
// schedules their default placement and shows the window maximised.
void CvMainWindow::restoreWindowState()
{
    if (QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        const int dx = int(std::lround(area.width() * arrangementMarginFraction));
        const int dy = int(std::lround(area.height() * arrangementMarginFraction));
        // Setting geometry before maximising makes this rectangle the size the window returns to
        // when un-maximised.
        setGeometry(area.adjusted(dx, dy, -dx, -dy));
    }
    for (GmSubWindow *window : std::as_const(subWindows)) {
        window->wantedVisible = true;
        window->updateVisibility();
    }
    // Runs from the event loop, once the shown window has frame and tool bar geometry to measure.
    QTimer::singleShot(0, this, &CvMainWindow::setDefaultSubWindowStateSlot);
    screenMode = 0;
    menuBar()->show();
    setWindowState(windowState() | Qt::WindowMaximized | Qt::WindowActive);
    show();
}

void CvMainWindow::setDefaultSubWindowStateSlot()
{
    QScreen *screen = this->screen();
    if (!screen || !tipWindow)
        return;
    const QRect area = screen->availableGeometry();
    const QSize hint = tipWindow->sizeHint();
    const int width = hint.width();
    // Measured once; a negative value means not measured yet. Example: a frame 1040 pixels high
    // around a 1010-pixel client area gives 30.
    if (frameHeightExtra < 0)
        frameHeightExtra = frameGeometry().height() - geometry().height();
    // Right-aligned with a 26-pixel gap: an area whose right edge is 1919 with a width of 250
    // gives a left edge of 1643.
    const int left = area.right() - panelRightGap - width;
    if (cutoutViewer) {
        const QRect bar = optionsToolBar->geometry();
        // The cut-out viewer, a square as wide as the tip hint, sits 12 pixels below the options
        // bar in global coordinates.
        const int barBottom = optionsToolBar->mapToGlobal(bar.bottomRight()).y();
        cutoutViewer->smallSize = width;
        cutoutViewer->setMinimumSize(width, width);
        cutoutViewer->resize(width, width);
        cutoutViewer->defaultPosition = QPoint(left, barBottom + viewerTopGap);
        cutoutViewer->move(cutoutViewer->defaultPosition);
        cutoutViewer->rememberGeometry();
    }
    const int tipHeight = int(tipHeightFactor * hint.height());
    tipWindow->resize(width, tipHeight);
    // Example: area bottom 1079, tip height 220 and frame extra 30 give 1079 - 220 - 60 = 799.
    tipWindow->defaultPosition = QPoint(left, area.bottom() - tipHeight - 2 * frameHeightExtra);
    tipWindow->move(tipWindow->defaultPosition);
    tipWindow->rememberGeometry();
}
