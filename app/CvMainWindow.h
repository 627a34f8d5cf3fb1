#pragma once

#include "engine/interface/NyEngine.h"
#include "model/GmModel.h"
#include "workspace/ImageView.h"
#include "workspace/WorkspaceShell.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QSignalMapper>
#include <QStringList>

#include <cstdint>

class ComplexExactTool;
class CompressTool;
class CvSourceImage;
class DeleteExactTool;
class DeleteLocalTool;
class EdgeBlendingTool;
class EdgeFindingTool;
class EraseExactTool;
class FileHandler;
class FinalImageWidget;
class GlimPanTool;
class GlimWidget;
class GlimZoomTool;
class HighlightBrushTool;
class BackgroundTool;
class ImageSizeTool;
class ImportLogoTool;
class NavigatorWindow;
class ProgressWindow;
class ShadowTool;
class SharpenImageTool;
class TestRenderTool;
class GmAction;
class GmSubWindow;
class GmTool;
class NoTool;
class NymaskCommand;
class NymaskThread;
class PanTool;
class QAction;
class QActionGroup;
class QMenu;
class QProgressBar;
class QToolBar;
class TipWindow;
class ToolOptions;
class ViewOptions;
class ZoomTool;

/// The application's only top-level window: the view tabs ("1. Delete Background" and the three
/// composition tabs), the menus and actions of the launch mode, the tool palette on the left, the
/// "Options" tool bar with the tool-options panel, the floating panels (tip window, cut-out
/// viewer), the status bar with the progress bar and the view options, and every tool.
///
/// The application object makes it once (CvApp::createMainWindow); it builds everything in a
/// fixed order, shows itself maximized, opens the start-up image (the first command-line argument
/// in launch mode 0, the launch images in mode 3, none in mode 2), then runs the problem-report
/// check and starts the update and news requests. It owns the engine command queue and the tools.
///
/// Closing asks about unsaved work (confirmDiscardChanges), then disables the window, closes the
/// document and drains the command queue at high priority: while commands remain every close
/// request is refused, and the window closes itself once the queue reports closureComplete(). An
/// accepted close deletes the window (Qt::WA_DeleteOnClose) and ends the run.
///
/// The one window is reached through instance(). GUI thread only.
class CvMainWindow : public QMainWindow, public WorkspaceShell
{
    Q_OBJECT

public:
    /// Tool-bar icon size in pixels (both directions).
    static constexpr int toolBarIconSize = 48;

    CvMainWindow();
    ~CvMainWindow() override;

    /// The one main window, or null.
    static CvMainWindow *instance();

    /// Asks, when needed, whether unsaved work may be discarded; true means go on. Sets the
    /// application's close status: untouched (no marks; in launch mode 0 also when no mark was
    /// made since the last save), discarded (the user answered Discard) or keep. In launch mode 0
    /// a composition changed since the last save, or since the image opened when it was never
    /// saved (GlimObject::changedSinceSave), is unsaved work whatever the marks.
    bool confirmDiscardChanges(const QString &title);

    FileHandler *fileHandlerObject() const { return fileHandler; }
    NymaskThread *commandQueue() const { return commandThread; }

    // WorkspaceShell
    QWidget *shellWidget() override { return this; }
    ImageView *imageView() const override { return view; }
    /// Keeps the current tool while it is enabled, otherwise installs the "No Tool".
    void selectDefaultTool() override;
    /// Solid white.
    QBrush cutoutBackgroundBrush() const override;
    bool holdsSpaceTool() const override { return !spacePanReturnTool.isNull(); }
    /// Tab hides the options tool bar and the panels, Shift+Tab the panels only; the same key
    /// again shows them.
    void tabPressed(bool shift) override;

public slots:
    void imageChangedSlot(const CvSourceImage *image);
    void imageAnalysisHasBegunSlot();
    void undoSlot();
    void redoSlot();
    void commandStartedSlot(NymaskCommand *command);
    void commandFinishedSlot(NymaskCommand *command);
    void commandCancellingSlot(NymaskCommand *command);
    void commandDiscardedSlot(NymaskCommand *command);
    void deadLibrarySlot(NymaskCommand *command, const QString &message);
    void submissionRejectedOnDeadLibSlot(NymaskCommand *command);
    void commandProgressSlot(int percent);
    /// Gives the image auto-fill actions their shortcuts and takes the patch actions' away.
    void activeRegionChangedSlot(GmRegion *region, GmModel::Permanence permanence);
    /// 0xFFFFFFFF keeps a count.
    void nyUndoStackChangedSlot(quint32 numUndos, quint32 numRedos);
    void updateUndoRedoEnabledness();
    void updateGenerateMaskEnablednessSlot();
    void statusesPresentChangedSlot(NyPixelStatus statuses);
    void updateShowEdgesSlot();
    void cleanAllSlot();
    void cleanKeepSlot();
    void cleanDeleteSlot();
    void cleanComplexSlot();
    void cleanLastSelectionSlot();
    void saveAndApplySlot();
    void revertSlot();
    void homePageSlot();
    void buyBackgroundsSlot();
    void helpSlot();
    void tutorialsSlot();
    void aboutSlot();
    void setWindowTitleSlot();
    void setDefaultSubWindowStateSlot();
    void generateMaskSlot();
    void recentFilesChanged(const QStringList &files);
    void viewTabChangedSlot(ImageView::ViewTab tab);
    void escapeKeyPressedSlot(QKeyEvent *e);
    void addTabAction(QAction *action);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void buildViewTabs();
    void connectCommandThread();
    void createActions();
    void createStatusBar();
    void createMenus();
    void createSubWindows();
    void createOptionsToolBar();
    void createTools();
    void createToolPalette();
    void connectZoom();
    void rereadControlFile();
    void openStartUpImage();
    void updateFileActions(const CvSourceImage *image);
    void showWelcomeTip();
    void restoreWindowState();
    void saveWindowState();
    bool queueIsEmpty() const;
    void drainQueueAndClose(QCloseEvent *e);
    void openLink(const QString &address);

    int askBeforeDiscard = 1;
    int layoutVersion = 0;
    int screenMode = 0;
    int panelHidingState = 0;
    bool savedMaximized = false;
    QRect savedNormalGeometry;
    bool marksPresent = false;
    bool closeConfirmed = false;
    quint32 undoCount = 0;
    quint32 redoCount = 0;
    int frameHeightExtra = -1;

    QProgressBar *progressBar = nullptr;
    ImageView *view = nullptr;
    FileHandler *fileHandler = nullptr;
    NymaskThread *commandThread = nullptr;
    TipWindow *tipWindow = nullptr;
    QList<GmSubWindow *> subWindows;
    QToolBar *optionsToolBar = nullptr;
    ToolOptions *toolOptions = nullptr;
    ViewOptions *viewOptions = nullptr;
    QSignalMapper recentFilesMapper;
    GlimWidget *composeView = nullptr;
    FinalImageWidget *finalImageView = nullptr;
    NavigatorWindow *navigatorWindow = nullptr;
    ProgressWindow *cutoutViewer = nullptr;
    QActionGroup *toolActionGroup = nullptr;

    // Actions; null where the launch mode has none.
    GmAction *openAction = nullptr;
    GmAction *saveAction = nullptr;
    QAction *saveAsAction = nullptr;
    GmAction *undoAction = nullptr;
    GmAction *redoAction = nullptr;
    GmAction *zoomInAction = nullptr;
    GmAction *zoomOutAction = nullptr;
    GmAction *fitOnScreenAction = nullptr;
    GmAction *actualPixelsAction = nullptr;
    QAction *cleanAllAction = nullptr;
    QAction *cleanKeepAction = nullptr;
    QAction *cleanDeleteAction = nullptr;
    QAction *cleanComplexAction = nullptr;
    QAction *cleanLastSelectionAction = nullptr;
    QAction *autoFillAction = nullptr;
    QAction *autoFillWithKeepAction = nullptr;
    QAction *autoFillWithDeleteAction = nullptr;
    QAction *createCutoutAction = nullptr;
    GmAction *closeAction = nullptr;
    GmAction *exitAction = nullptr;
    GmAction *saveAndApplyAction = nullptr;
    QAction *revertMaskAction = nullptr;
    GmAction *showEdgesAction = nullptr;
    GmAction *helpAction = nullptr;
    QAction *tutorialsAction = nullptr;
    QAction *homePageAction = nullptr;
    QAction *buyBackgroundsAction = nullptr;
    QAction *checkForUpdatesAction = nullptr;
    QAction *latestNewsAction = nullptr;
    QAction *aboutAction = nullptr;

    // Menus.
    QMenu *fileMenu = nullptr;
    QMenu *recentFilesMenu = nullptr;
    QMenu *brushMenu = nullptr;
    QMenu *viewMenu = nullptr;
    QAction *viewMenuSeparator = nullptr;
    QMenu *composeViewMenu = nullptr;
    QMenu *windowMenu = nullptr;
    QMenu *helpMenu = nullptr;

    // Tools, in creation order.
    NoTool *noTool = nullptr;
    TestRenderTool *previewCutoutTool = nullptr;
    DeleteExactTool *deleteExactTool = nullptr;
    ComplexExactTool *blendExactTool = nullptr;
    EraseExactTool *eraseExactTool = nullptr;
    DeleteLocalTool *deleteLocalTool = nullptr;
    PanTool *panTool = nullptr;
    ZoomTool *zoomTool = nullptr;
    BackgroundTool *backgroundTool = nullptr;
    ImageSizeTool *imageSizeTool = nullptr;
    SharpenImageTool *sharpenTool = nullptr;
    ShadowTool *shadowTool = nullptr;
    HighlightBrushTool *highlightTool = nullptr;
    ImportLogoTool *logoTool = nullptr;
    CompressTool *compressTool = nullptr;
    GlimPanTool *composePanTool = nullptr;
    GlimZoomTool *composeZoomTool = nullptr;
    EdgeFindingTool *edgeFindingTool = nullptr;
    EdgeBlendingTool *edgeBlendingTool = nullptr;
    QPointer<GmTool> spacePanReturnTool;
};
