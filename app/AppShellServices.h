#pragma once

#include "model/ShellServices.h"

class CvApp;

/// The shell's answers to the document model and the workspace, from the application object:
/// launch mode, options (defaults while none exist), product record, main window, log and help
/// folder. Installed as ShellServices::instance() while it lives (the previous services are put
/// back afterwards). GUI thread only.
class AppShellServices : public ShellServices
{
public:
    /// `app` must outlive this object.
    explicit AppShellServices(const CvApp &app);
    ~AppShellServices() override;
    AppShellServices(const AppShellServices &) = delete;
    AppShellServices &operator=(const AppShellServices &) = delete;

    int launchMode() const override;
    bool persistOptions() const override;
    QString productTitle() const override;
    /// Nothing happens while there is no main window.
    void setMainWindowEnabled(bool enabled) override;
    /// A modal warning box over the main window (or without parent before it exists).
    void showWarning(const QString &title, const QString &text) override;
    /// Dropped when there is no log.
    void logLine(const QString &line) override;
    QColor namedColor(const QString &key) const override;
    QString helpRoot() const override;
    bool useTabletPressure() const override;
    QString productTagLine() const override;

private:
    const CvApp &app_;
    ShellServices *previous_;
};
