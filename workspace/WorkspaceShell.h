#pragma once

#include <QBrush>

class GmTool;
class ImageView;
class QWidget;

/// What the workspace needs of the application's main window, so that the workspace can be
/// driven by a test window before (and beside) the real one.
///
/// The window that implements it registers itself for its whole life: the constructor of this
/// base makes the object `instance()`, the destructor clears it again. Because this base is
/// destroyed before the window's widget tree, children that die with the window find no shell
/// and must treat that as "no main window". GUI thread only.
class WorkspaceShell
{
public:
    /// The one registered shell, or null when no main window exists.
    static WorkspaceShell *instance();

    virtual ~WorkspaceShell();

    /// The main window as a widget: parent of the shared tool action group.
    virtual QWidget *shellWidget() = 0;
    /// The window's image view (the view tabs); null only while the window is being built.
    virtual ImageView *imageView() const = 0;
    /// Keeps the current tool when it is enabled, else installs the window's do-nothing tool.
    virtual void selectDefaultTool() = 0;
    /// The brush that the canvas fills the visible image with before drawing it: solid white.
    virtual QBrush cutoutBackgroundBrush() const = 0;
    /// True while the Space key holds a temporarily installed tool (the tool to hand back to
    /// is remembered); tools then do not change the view tab when they become current.
    virtual bool holdsSpaceTool() const = 0;
    /// Tab (shift false) and Shift+Tab (shift true) seen by a tab filter.
    virtual void tabPressed(bool shift) = 0;

protected:
    WorkspaceShell();
    WorkspaceShell(const WorkspaceShell &) = delete;
    WorkspaceShell &operator=(const WorkspaceShell &) = delete;
};
