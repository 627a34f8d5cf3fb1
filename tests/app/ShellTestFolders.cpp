/*
 * Redirects HOME to a temporary folder, turns on QStandardPaths test mode and points both native
 * QSettings scopes into that folder. The destructor leaves test mode and puts the saved HOME back.
 */
#include "app/ShellTestFolders.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

ShellTestFolders::ShellTestFolders() : savedHome_(qgetenv("HOME"))
{
    qputenv("HOME", dir_.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QDir().mkpath(cache());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userSettings());
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, systemSettings());
}

ShellTestFolders::~ShellTestFolders()
{
    QStandardPaths::setTestModeEnabled(false);
    qputenv("HOME", savedHome_);
}

QString ShellTestFolders::cache() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}
