#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

class GmTool;
class QFrame;
class QLabel;
class QStackedWidget;

/// The panel that shows the current tool: its icon, its name (with a separator, only for tools
/// with an icon) and its options page. Pages shown once stay in the panel's page stack, so tools
/// that share a page (the brushes) keep it when switching.
///
/// One panel, made parentless by the first `instance()` call; the main window puts it into its
/// "Options" tool bar and it dies with the window, after which the next call makes a new one.
/// GUI thread only.
class ToolOptions : public QWidget
{
    Q_OBJECT

public:
    static constexpr int iconSide = 32;
    static constexpr int captionSpacing = 8;

    static ToolOptions *instance();

    /// Shows `tool` on `panel` (nothing when either is null): icon and caption, its options page
    /// (added to the stack when new; a tool without a page leaves the previous one showing, and
    /// the panel takes the page's size), the panel's window title, and the tool's What's This in
    /// the tip window.
    static void toolChanged(ToolOptions *panel, const GmTool *tool);

    /// The page the panel shows, or null before any.
    QWidget *currentPage() const;

private:
    ToolOptions();

    QLabel *iconLabel;
    QLabel *captionLabel;
    QFrame *separator;
    QSize iconSize;
    QStackedWidget *pages;
};
