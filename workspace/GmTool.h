#pragma once

#include "model/ImagePointF.h"
#include "workspace/GmAction.h"
#include "workspace/ImageView.h"
#include "workspace/ToolOptions.h"

#include <QColor>
#include <QCursor>
#include <QIcon>
#include <QObject>
#include <QPointer>

class QActionGroup;
class QKeyEvent;
class QMouseEvent;

/// The base of every interactive tool. Exactly one tool is current (`currentTool`); the canvas
/// sends it the mouse events in image coordinates, the main window its keys and the Escape
/// request, and its options host shows its options page.
///
/// Each tool owns one checkable action (a GmAction whose Qt parent, by default the shared
/// exclusive `actionGroup`, owns it); triggering the action makes the tool current
/// (`selectToolSlot`). The action is enabled exactly while `isEnabled` holds, re-evaluated after
/// every change of image, of the edge analysis, of the command queue's state and of the view tab.
/// A current tool that becomes disabled stays current.
///
/// Process-wide values are guarded: `currentTool`, `NoTool::instance`, the action group and the
/// options host become null when their objects die (the tools and the group die with the main
/// window); a null current tool counts as none.
///
/// Ownership: the main window owns its tools; a tool deletes its options page when destroyed
/// (while the page still exists). GUI thread only.
class GmTool : public QObject
{
    Q_OBJECT

public:
    /// Left mouse button states as the tool last saw them.
    enum ButtonState { Released = 0, Pressed = 1, Dragged = 2 };

    /// `shortcut` is key-sequence text ("Shift+D") or empty (no shortcut, no tool-tip suffix).
    /// `actionParent` null means the shared action group. `menu` (any widget) gets the action
    /// appended; `bar` gets it when it is a QToolBar or a QPushButton (other objects are
    /// ignored). `optionsHost` null means ToolOptions::instance().
    GmTool(const QString &name, const QIcon &icon, const QString &shortcut,
           const QString &whatsThis, QObject *actionParent, QWidget *menu, QObject *bar,
           ToolOptions *optionsHost = nullptr);
    ~GmTool() override;

    /// The current tool, or null when none.
    static GmTool *currentTool();
    /// The one exclusive group of all tool actions, made on first call with the main window as
    /// its parent (with the application object when no main window exists); made anew after the
    /// window that owned it died.
    static QActionGroup *actionGroup();
    /// The options page shared by tools without options: a parentless widget whose vertical box
    /// layout holds only a stretch, made on the first call (and again after it was destroyed).
    static QWidget *emptyOptionsWidget();
    static QWidget *createEmptyOptionsWidget();

    const QString &toolName() const { return name; }
    GmAction *toolAction() const { return action; }
    ToolOptions *toolOptionsHost() const { return optionsHost; }
    /// The tool's options page, or null when it has none (or it was destroyed).
    QWidget *optionsPage() const { return optionsWidget; }
    int currentButtonState() const { return buttonState; }
    int lastButtonState() const { return previousButtonState; }

    /// The cursor the canvas shows for this tool; the standard arrow.
    virtual QCursor cursor() const;
    virtual void mousePress(const QMouseEvent *e, ImagePointF at);
    virtual void mouseMove(const QMouseEvent *e, ImagePointF at);
    virtual void mouseRelease(const QMouseEvent *e, ImagePointF at);
    virtual void mouseDoubleClick(const QMouseEvent *e, ImagePointF at);
    /// The Escape request (Escape and Ctrl+period): clears the button states and makes the
    /// NoTool current.
    virtual void cancel();
    virtual void keyEvent(QKeyEvent *e);
    /// The view tabs the tool works in (ImageView::ViewTab flags); Workspace only.
    virtual ImageView::ViewTabs supportedViewTabs() const;
    /// The tab shown when the tool becomes current on a tab it does not support.
    virtual ImageView::ViewTab preferredViewTab() const;
    /// True makes the canvas draw the brush outline and apply tablet pressure.
    virtual bool isBrush() const;
    virtual QColor outlineColour() const;
    virtual QColor strokeColour() const;
    /// False without a source image; otherwise whether the current view tab is supported.
    virtual bool isEnabled() const;
    /// A temporary tool (pan, zoom) answers the tool it hands back to, as remembered by
    /// `rememberPreviousTool`; null for every other tool and after that tool died.
    virtual GmTool *previousTool() const;
    /// Called when the tool has just become current (`previous` may be null or this tool).
    virtual void install(GmTool *previous) = 0;
    /// Called on the old current tool when `next` becomes current.
    virtual void uninstall(GmTool *next) = 0;

    /// Follows the left button for the canvas, before it hands the event on: a press or double
    /// click makes it Pressed, a release Released, a move with the button held Dragged (unless
    /// Released); each change first copies the old state into the previous one. Other buttons
    /// and events change nothing.
    void updateButtonState(const QMouseEvent *e);
    /// Both button states back to Released.
    void resetDragState();

public slots:
    /// The action's enabled state becomes `isEnabled`.
    void setEnabledSlot();
    /// Asks for this tool: true when it is (or already was) current; false when it is not
    /// enabled, after the main window kept or restored a usable tool.
    bool installSlot();

private slots:
    /// Makes this tool current: uninstalls the old one, announces the change (the model's
    /// toolChanged, the options host), installs this one and, unless the Space key holds a
    /// temporary tool, shows a view tab the tool supports.
    void selectToolSlot();

protected:
    /// For a temporary tool's install: remembers the tool that `replaced` hands back to when it
    /// has one (so that zoom, then pan, still returns to the brush), else `replaced` itself.
    void rememberPreviousTool(GmTool *replaced);

    int buttonState = Released;
    int previousButtonState = Released;
    QString name;
    GmAction *action;
    QPointer<ToolOptions> optionsHost;
    /// Set by subclasses that have an options page.
    QPointer<QWidget> optionsWidget;

private:
    QPointer<GmTool> handBackTool;
};
