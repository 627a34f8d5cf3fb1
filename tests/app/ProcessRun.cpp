/*
 * Runs a child program in a private environment in two ways: run uses QProcess and its pipes,
 * while runMeasured forks and execs by hand so that wait4 can report the child's own resource use.
 * Both fill output and errors and return the exit code, or -1 when the child did not exit
 * normally. The constructor points HOME and the XDG folders into the temporary home and sets the
 * offscreen platform and the C locale.
 */
#include "app/ProcessRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr auto measuredRunLimit = std::chrono::seconds(60);
constexpr auto waitStep = std::chrono::milliseconds(5);

// NUL-terminated copies that outlive fork(), so the child only calls async-signal-safe functions.
std::vector<QByteArray> encoded(const QStringList &texts)
{
    std::vector<QByteArray> out;
    for (const QString &text : texts)
        out.push_back(text.toLocal8Bit());
    return out;
}

std::vector<char *> pointersTo(std::vector<QByteArray> &texts)
{
    std::vector<char *> out;
    for (QByteArray &text : texts)
        out.push_back(text.data());
    // execve needs argv and envp ended by a null pointer.
    out.push_back(nullptr);
    return out;
}

// Read afresh: the child moved the offset that the open file shares with it.
QString textOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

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
    // A crash gives -1 rather than an exit code.
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

int ProcessRun::runMeasured(const QString &program, const QStringList &arguments, Usage *usage)
{
    QTemporaryFile out;
    QTemporaryFile err;
    EXPECT_TRUE(out.open() && err.open());
    // argv[0] is the program as given; execve does no PATH search, so it must be a path to the
    // file.
    std::vector<QByteArray> argumentBytes = encoded(QStringList {program} + arguments);
    std::vector<QByteArray> environmentBytes = encoded(environment.toStringList());
    std::vector<char *> argv = pointersTo(argumentBytes);
    std::vector<char *> envp = pointersTo(environmentBytes);
    const QByteArray folder = QFile::encodeName(home_.path());

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    // In the child: change to the home, send stdout and stderr into the temporary files, then
    // exec; any failure ends it with 127 through _exit, which skips the parent's exit handlers.
    if (child == 0) {
        if (::chdir(folder.constData()) == 0 && ::dup2(out.handle(), STDOUT_FILENO) >= 0
            && ::dup2(err.handle(), STDERR_FILENO) >= 0)
            ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    EXPECT_GT(child, 0);
    if (child <= 0)
        return -1;

    int status = 0;
    rusage resources {};
    pid_t ended = 0;
    // Polls every 5 ms without blocking; a result of 0 means the child still runs.
    while ((ended = ::wait4(child, &status, WNOHANG, &resources)) == 0) {
        if (std::chrono::steady_clock::now() - start > measuredRunLimit) {
            ADD_FAILURE() << program.toStdString() << " still running; killed";
            ::kill(child, SIGKILL);
            // After SIGKILL a blocking wait reaps the child and collects its usage.
            ended = ::wait4(child, &status, 0, &resources);
            break;
        }
        std::this_thread::sleep_for(waitStep);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    usage->seconds = elapsed.count();
    usage->peakResidentBytes = qint64(resources.ru_maxrss) * 1024; // ru_maxrss counts KiB
    output = textOf(out.fileName());
    errors = textOf(err.fileName());
    // ended is -1 when wait4 failed, and a killed child is not WIFEXITED, so both cases give -1.
    if (ended != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

QStringList ProcessRun::settingsOptions() const
{
    return {"--system-settings", systemSettingsFolder(), "--user-settings", userSettingsFolder()};
}

QString ProcessRun::logText() const
{
    const QDir folder(cache() + "/GlimIt");
    // Only names matching 20*.txt count; the last one in name order is read.
    const QStringList logs = folder.entryList({"20*.txt"}, QDir::Files, QDir::Name);
    if (logs.isEmpty())
        return QString();
    QFile file(folder.filePath(logs.last()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}
