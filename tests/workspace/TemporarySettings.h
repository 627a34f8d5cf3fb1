#pragma once

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

/// Points every default-constructed QSettings of the test process at an empty INI store in a
/// temporary folder, and empties it again when the object goes. Make one before any widget
/// that reads settings.
class TemporarySettings
{
public:
    TemporarySettings()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("GlimItTests"));
        QCoreApplication::setApplicationName(QStringLiteral("workspace_tests"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
        QSettings().clear();
    }
    ~TemporarySettings() { QSettings().clear(); }

    /// The stored value under `key`, as a fresh settings object reads it.
    static QVariant stored(const QString &key) { return QSettings().value(key); }
    static void store(const QString &key, const QVariant &value)
    {
        QSettings settings;
        settings.setValue(key, value);
    }

private:
    QTemporaryDir folder;
};
