#pragma once

#include "workspace/GmTool.h"
#include "workspace/TemporarySettings.h"
#include "workspace/WorkspaceShell.h"

#include "testsupport/ShellServicesStub.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <vector>

class ComplexExactTool;
class DeleteExactTool;
class DeleteLocalTool;
class EraseExactTool;
class GmAction;
class GmSubWindow;
class NavigatorWindow;
class NymaskThread;
class NoTool;
class EdgeBlendingTool;
class EdgeFindingTool;
class PanTool;
class ProgressWindow;
class QAction;
class TestRenderTool;
class QMenu;
class QToolBar;
class ZoomTool;
class TipWindow;
class ViewOptions;
class ToolBarPalette;

/// A main window for workspace tests, standing in for the application's: it registers itself as
/// the WorkspaceShell and builds what the workspace expects of the main window, in the main
/// window's order: temporary settings and shell services first; the image view with one page on
/// the tabs 8, 16 and 32; the NoTool, installed at once; the "&Brush", "&View" and "&Window"
/// menus; the tool palette on the left and the "Options" bar with the tool options panel; the tip
/// window (Ctrl+T) with the welcome tip, the navigator and the cut-out viewer (F6); the pan and
/// zoom tools with the view menu's zoom commands, wired to the image view and the navigator by
/// the main window's own NavigationWiring, and the main window's choice of default tool; the
/// Tab key's panels-hidden state; the key rules; and files dropped on the canvas opened through
/// the document model. While it lives the application draws with the application style wrapped
/// around the style it had; the harness puts a plain style of that name back when it goes.
///
/// It also makes the tools every main window has: the Preview Cut-out tool right after the
/// NoTool, and after the tool bars the edge-finding and edge-blending tools, whose panels follow
/// the document model from then on (the edge-finding panel starts each session's analysis).
///
/// Like the main window it owns the engine command queue, made before the tools. Tools that tests
/// add with `addTool` are owned by the harness and destroyed before its widgets; an image opened
/// through `loadFile` is closed and the queue drained before the queue goes.
class WorkspaceHarness : public QMainWindow, public WorkspaceShell
{
    Q_OBJECT

public:
    WorkspaceHarness();
    ~WorkspaceHarness() override;

    // WorkspaceShell
    QWidget *shellWidget() override { return this; }
    ImageView *imageView() const override { return view; }
    void selectDefaultTool() override;
    QBrush cutoutBackgroundBrush() const override;
    bool holdsSpaceTool() const override { return !spaceHeldTool.isNull(); }
    void tabPressed(bool shift) override;

    /// Takes ownership of `tool` and puts its action on the palette for `tabs` after the
    /// caption `groupLabel`.
    template<class Tool>
    Tool *addTool(std::unique_ptr<Tool> tool, int tabs, const QString &groupLabel = QString())
    {
        Tool *raw = tool.get();
        adopt(std::unique_ptr<GmTool>(std::move(tool)), tabs, groupLabel);
        return raw;
    }
    /// The tool that Space installs while held; the harness's pan tool unless replaced.
    void setPanTool(GmTool *tool) { spacePanTool = tool; }
    /// Destroys every tool the harness owns (the main window's shutdown does the same).
    void deleteTools();

    NoTool *noTool() const { return none; }
    /// "Preview Cut-out", made right after the NoTool; on no bar or menu.
    TestRenderTool *testRenderTool() const { return previewTool; }
    /// The edge tools, made before any image; listed after the caption "Edges" right before the
    /// first tool a test adds under "Navigation", as the main window lists them.
    EdgeFindingTool *edgeFindingTool() const { return edgeFinding; }
    EdgeBlendingTool *edgeBlendingTool() const { return edgeBlending; }
    ToolBarPalette *palette() const { return toolPalette; }
    QToolBar *optionsBar() const { return optionsToolBar; }
    TipWindow *tipWindow() const { return tip; }
    QMenu *brushMenu() const { return brushes; }
    QMenu *viewMenu() const { return views; }
    QMenu *windowMenu() const { return windows; }
    QWidget *compositionPage() const { return composition; }
    int panelsHiddenState() const { return panelsHidden; }
    /// The masking brushes, built after the NoTool in the main window's order.
    DeleteExactTool *deleteExactBrush() const { return deleteExact; }
    ComplexExactTool *blendExactBrush() const { return blendExact; }
    EraseExactTool *eraseExactBrush() const { return eraseExact; }
    DeleteLocalTool *deleteLocalBrush() const { return deleteLocal; }
    /// "Increase Brush Size" ("]") and "Decrease Brush Size" ("[").
    GmAction *increaseBrushSizeAction() const { return increaseBrushSize; }
    GmAction *decreaseBrushSizeAction() const { return decreaseBrushSize; }
    /// The view options panel in the status bar.
    ViewOptions *viewOptions() const { return viewOptionsPanel; }
    /// The never-shown navigator that keeps the zoom level.
    NavigatorWindow *navigatorWindow() const { return navigator; }
    /// The cut-out viewer, listed with the managed sub-windows.
    ProgressWindow *cutoutViewer() const { return viewer; }
    /// The main window's pan and zoom tools (owned like the added ones).
    PanTool *panTool() const { return pan; }
    ZoomTool *zoomTool() const { return zoom; }
    QAction *fitOnScreenAction() const { return fitOnScreen; }
    QAction *actualPixelsAction() const { return actualPixels; }
    QAction *zoomInAction() const { return zoomIn; }
    QAction *zoomOutAction() const { return zoomOut; }
    /// Paths that reached the window through the image view's loadFile.
    QStringList loadedFiles;
    /// Opens `path` as the document's image as the file handler does: closes the current one,
    /// then hands the new one to the document model. False when it cannot be read.
    bool loadFile(const QString &path);

    TemporarySettings settings;
    ShellServicesStub services;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    void adopt(std::unique_ptr<GmTool> tool, int tabs, const QString &groupLabel);
    void buildViewTabs();
    void buildMenus();
    void buildToolBars();
    void buildSubWindows();
    void buildBrushes();
    void buildEdgeTools();
    /// Lists the edge tools on the palette (once).
    void addEdgeToolEntries();
    void placeSubWindows();
    void buildViewTools();
    void buildZoomCommands();
    void installStyle();
    void showWelcomeTip();
    void closeOpenedImage();

    std::unique_ptr<NymaskThread> queue;
    bool openedImage = false;
    ImageView *view = nullptr;
    QWidget *composition = nullptr;
    QMenu *brushes = nullptr;
    QMenu *views = nullptr;
    QMenu *windows = nullptr;
    ToolBarPalette *toolPalette = nullptr;
    QToolBar *optionsToolBar = nullptr;
    TipWindow *tip = nullptr;
    ViewOptions *viewOptionsPanel = nullptr;
    NavigatorWindow *navigator = nullptr;
    ProgressWindow *viewer = nullptr;
    QList<GmSubWindow *> subWindows;
    PanTool *pan = nullptr;
    ZoomTool *zoom = nullptr;
    QAction *fitOnScreen = nullptr;
    QAction *actualPixels = nullptr;
    QAction *zoomIn = nullptr;
    QAction *zoomOut = nullptr;
    /// The name of the style the application had, when this harness installed its own.
    QString replacedStyleName;
    NoTool *none = nullptr;
    DeleteExactTool *deleteExact = nullptr;
    ComplexExactTool *blendExact = nullptr;
    EraseExactTool *eraseExact = nullptr;
    DeleteLocalTool *deleteLocal = nullptr;
    GmAction *increaseBrushSize = nullptr;
    GmAction *decreaseBrushSize = nullptr;
    TestRenderTool *previewTool = nullptr;
    EdgeFindingTool *edgeFinding = nullptr;
    EdgeBlendingTool *edgeBlending = nullptr;
    bool edgeToolsListed = false;
    std::vector<std::unique_ptr<GmTool>> tools;
    QPointer<GmTool> spacePanTool;
    QPointer<GmTool> spaceHeldTool;
    int panelsHidden = 0;
};
