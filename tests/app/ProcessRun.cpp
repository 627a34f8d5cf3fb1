#include "app/ProcessRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

ProcessRun::ProcessRun() : environment(QProcessEnvironment::systemEnvironment())
{
    environment.insert("HOME", home_.path());
    environment.insert("XDG_CACHE_HOME", cache());
    environment.insert("XDG_CONFIG_HOME", home_.path() + "/config");
    environment.insert("XDG_RUNTIME_DIR", home_.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("LC_ALL", "C");
}

int ProcessRun::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home_.path());
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    output = QString::fromUtf8(process.readAllStandardOutput());
    errors = QString::fromUtf8(process.readAllStandardError());
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

QStringList ProcessRun::settingsOptions() const
{
    return {"--system-settings", systemSettingsFolder(), "--user-settings", userSettingsFolder()};
}

QString ProcessRun::logText() const
{
    const QDir folder(cache() + "/GlimIt");
    const QStringList logs = folder.entryList({"20*.txt"}, QDir::Files, QDir::Name);
    if (logs.isEmpty())
        return QString();
    QFile file(folder.filePath(logs.last()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}
