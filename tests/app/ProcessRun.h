#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/// Runs the program or the start-up driver in a process of its own, with a private home: the
/// per-user cache and settings live in a temporary folder, the platform is offscreen.
class ProcessRun
{
public:
    ProcessRun();

    /// Runs `program` with `arguments`; returns the exit code (-1 when it did not end normally).
    int run(const QString &program, const QStringList &arguments);

    /// What a run measured took: the child's own peak resident memory (from wait4's resource
    /// usage, so other children of the test do not count) and the wall-clock time.
    struct Usage
    {
        qint64 peakResidentBytes = 0;
        double seconds = 0;
    };
    /// Like run(), measured. Standard output and error go to `output` and `errors`. A child still
    /// running after 60 s is killed (-1).
    int runMeasured(const QString &program, const QStringList &arguments, Usage *usage);

    QString home() const { return home_.path(); }
    QString cache() const { return home_.path() + "/cache"; }
    QString userSettingsFolder() const { return home_.path() + "/user"; }
    QString systemSettingsFolder() const { return home_.path() + "/system"; }
    /// The driver options that put both settings scopes into the private home.
    QStringList settingsOptions() const;
    /// The text of the run's log file (empty when none was written).
    QString logText() const;
    QString path(const QString &name) const { return home_.filePath(name); }

    QProcessEnvironment environment;
    QString output;
    QString errors;

private:
    QTemporaryDir home_;
};
