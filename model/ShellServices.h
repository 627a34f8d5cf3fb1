#pragma once

#include <QColor>
#include <QString>

/// What the document model and the masking workspace need of the application shell: the launch
/// mode, the options, the main window's enabled state, the warning box and the log.
///
/// The shell installs its implementation once at start-up; tests install a stub. Every operation
/// is called on the GUI thread only.
class ShellServices
{
public:
    /// The launch modes: 0 interactive, 2 "--gp", 3 "--xmlgp".
    enum LaunchMode { Interactive = 0, GpLaunch = 2, XmlControlFile = 3 };

    virtual ~ShellServices() = default;

    /// The installed services; null while none is installed (before the shell starts).
    static ShellServices *instance();
    /// Makes `services` the instance (not owned; it must outlive its use); null removes it.
    static void install(ShellServices *services);

    /// The launch mode chosen from the command line (a LaunchMode value).
    virtual int launchMode() const = 0;
    /// True in launch mode 0 only.
    bool isInteractiveMode() const { return launchMode() == Interactive; }

    /// The option "Preferences/PersistOptions", read once at start-up and fixed for the run.
    virtual bool persistOptions() const = 0;
    /// The product record's title (names the product in warning boxes and help texts).
    virtual QString productTitle() const = 0;

    /// Enables or disables the main window (its whole input); nothing happens without a window.
    virtual void setMainWindowEnabled(bool enabled) = 0;
    /// Shows a modal warning box over the main window with the given title and text and returns
    /// when the user has closed it.
    virtual void showWarning(const QString &title, const QString &text) = 0;
    /// Writes one line to the program's log, after the time stamp "hh:mm:ss.zzz ", ended by a
    /// line break and flushed. `line` holds no line break of its own.
    virtual void logLine(const QString &line) = 0;

    /// The current colour of the named colour (GmColor) with the key name `key` among the
    /// options' seven (see NamedColors.h); an invalid QColor for an unknown key.
    virtual QColor namedColor(const QString &key) const = 0;
};
