/*
 * Answers the ShellServices queries by forwarding to the CvApp it was built with. Construction
 * remembers the services installed before and installs this object; destruction restores them only
 * while this object is still installed. Until the application's options exist, option-based
 * answers fall back to defaults.
 */
#include "app/AppShellServices.h"

#include "app/AppLogger.h"
#include "app/CvApp.h"
#include "app/CvAppOptions.h"
#include "app/ProductInfo.h"
#include "model/GmColor.h"
#include "model/NamedColors.h"

#include <QMessageBox>

AppShellServices::AppShellServices(const CvApp &app)
    : app_(app)
    , previous_(ShellServices::instance())
{
    ShellServices::install(this);
}

AppShellServices::~AppShellServices()
{
    // Another services object installed later stays in place.
    if (ShellServices::instance() == this)
        ShellServices::install(previous_);
}

int AppShellServices::launchMode() const
{
    return app_.launchMode();
}

bool AppShellServices::persistOptions() const
{
    // With no options yet, nothing is persisted.
    return app_.options() && app_.options()->persistOptions();
}

QString AppShellServices::productTitle() const
{
    return app_.product()->title;
}

void AppShellServices::setMainWindowEnabled(bool enabled)
{
    if (QWidget *window = app_.mainWindow())
        window->setEnabled(enabled);
}

void AppShellServices::showWarning(const QString &title, const QString &text)
{
    QMessageBox::warning(app_.mainWindow(), title, text);
}

void AppShellServices::logLine(const QString &line)
{
    if (AppLogger *logger = AppLogger::instance())
        logger->writeLine(line);
}

QColor AppShellServices::namedColor(const QString &key) const
{
    // With options, the colour comes from their entry for `key`, or an invalid QColor for an
    // unknown key. Without options, the built-in table is scanned for the key's default, and an
    // invalid colour results when nothing matches.
    if (const CvAppOptions *options = app_.options()) {
        const GmColor *color = options->color(key);
        return color ? color->color() : QColor();
    }
    for (const namedcolors::Entry &entry : namedcolors::table) {
        if (key == QLatin1String(entry.keyName))
            return QColor(entry.defaultColor);
    }
    return QColor();
}

QString AppShellServices::helpRoot() const
{
    return app_.helpRoot();
}

bool AppShellServices::useTabletPressure() const
{
    // Pressure stays on until the options exist and say otherwise.
    return !app_.options() || app_.options()->useTabletPressure();
}

QString AppShellServices::productTagLine() const
{
    return app_.product()->translatedSlogan();
}
