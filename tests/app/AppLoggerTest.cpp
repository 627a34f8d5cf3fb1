/*
 * Tests the application logger against a scratch cache folder: where its log file goes and with
 * which permissions, how it treats folders it does not own, which old logs it deletes at start,
 * which Qt messages its handler records, that destruction unhooks it, that fatal messages are
 * logged before the abort, and that concurrent writers produce whole lines. Each log is read back
 * as lines carrying a time prefix, and the tests expect the first text to be the file's own path.
 */
#include "app/AppLogger.h"
#include "app/ShellTestFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Matches the "hh:mm:ss.zzz " prefix and captures the text after it.
const QRegularExpression timedLine(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d\d\d (.*)$)"));

QStringList linesOf(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // A final line break leaves an empty last piece after the split; dropping it keeps the count
    // equal to the written lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

/// The text of each timed line; a line without the time prefix fails the test.
QStringList textsOf(const QString &path)
{
    QStringList texts;
    for (const QString &line : linesOf(path)) {
        const QRegularExpressionMatch match = timedLine.match(line);
        // A failed match still appends an empty capture, so the count keeps lining up with the
        // file.
        EXPECT_TRUE(match.hasMatch()) << line.toStdString();
        texts << match.captured(1);
    }
    return texts;
}

mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
    // Only permission bits are compared; lstat looks at a symlink itself rather than its target.
    return info.st_mode & 07777;
}

void touch(const QString &path, const QDateTime &modified)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Backdating the modification time is how the cleanup test ages its logs.
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

class AppLoggerTest : public ::testing::Test
{
protected:
    ShellTestFolders folders;
};

TEST_F(AppLoggerTest, FirstStartMakesPrivateFolderAndFileStartingWithItsOwnPath)
{
    AppLogger logger;
    const QString folder = folders.cache() + "/GlimIt";
    EXPECT_EQ(AppLogger::logFolder(), folder);
    EXPECT_EQ(AppLogger::instance(), &logger);
    ASSERT_FALSE(logger.filePath().isEmpty());
    EXPECT_EQ(QFileInfo(logger.filePath()).absolutePath(), folder);
    // The file name is the start time: year.month.day_hour.minute.second.millisecond.
    EXPECT_TRUE(QRegularExpression(R"(^20\d\d\.\d\d\.\d\d_\d\d\.\d\d\.\d\d\.\d\d\d\.txt$)")
                    .match(QFileInfo(logger.filePath()).fileName())
                    .hasMatch());
    // Folder 0700 and file 0600: only the owner can list the folder or read the log.
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    EXPECT_EQ(modeOf(logger.filePath()), mode_t(0600));
    EXPECT_EQ(textsOf(logger.filePath()), QStringList {logger.filePath()});
}

TEST_F(AppLoggerTest, ExistingOpenFolderIsMadePrivate)
{
    const QString folder = folders.cache() + "/GlimIt";
    ASSERT_TRUE(QDir().mkpath(folder));
    // 0777 opens the folder to everybody; the logger must tighten it back to 0700 and still open a
    // file.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    AppLogger logger;
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    EXPECT_FALSE(logger.filePath().isEmpty());
}

TEST_F(AppLoggerTest, SymlinkedOrForeignFolderSendsTheLogToTheNullDevice)
{
    const QString folder = folders.cache() + "/GlimIt";
    const QString elsewhere = folders.path("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // Pass 0 makes the folder a symlink to elsewhere; pass 1 replaces it with a real folder owned
    // by another user.
    for (int foreign = 0; foreign < 2; ++foreign) {
        if (foreign) {
            // Removes the symlink left by pass 0, not its target.
            ASSERT_TRUE(QFile::remove(folder));
            ASSERT_TRUE(QDir().mkpath(folder));
            // Somebody else's folder (the tests may run as root, who can give it away).
            if (::chown(QFile::encodeName(folder).constData(), ::geteuid() + 1, ::getegid()) != 0)
                GTEST_SKIP() << "cannot give the folder away";
        } else {
            ASSERT_TRUE(QFile::link(elsewhere, folder));
        }
        AppLogger logger;
        EXPECT_TRUE(logger.filePath().isEmpty());
        // The logger still has a stream, so writing works but lands nowhere: neither folder gains
        // a file.
        EXPECT_TRUE(logger.hasStream());
        logger.writeLine("dropped");
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(AppLoggerTest, CleanUpDeletesLogsSevenDaysOldAndStopsAtTheFirstYoungerOne)
{
    const QString folder = folders.cache() + "/GlimIt";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDateTime now = QDateTime::currentDateTime();
    // In name order the ages are 9, 7 and 6 days: the first two go, the third ends the sweep.
    touch(folder + "/2020.01.01_00.00.00.000.txt", now.addDays(-9));
    touch(folder + "/2020.01.02_00.00.00.000.txt", now.addDays(-7));
    touch(folder + "/2020.01.03_00.00.00.000.txt", now.addDays(-6));
    // Old files whose names do not follow the log pattern are kept whatever their age.
    touch(folder + "/notes.txt", now.addDays(-30));
    touch(folder + "/2019-old.log", now.addDays(-30));
    QString created;
    {
        AppLogger logger;
        created = QFileInfo(logger.filePath()).fileName();
    }
    // The file this run made is taken out of the list, since its name depends on the clock.
    QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
    left.removeAll(created);
    EXPECT_EQ(left, (QStringList {"2019-old.log", "2020.01.03_00.00.00.000.txt", "notes.txt"}));
}

TEST_F(AppLoggerTest, HandlerLogsWarningsButNotDebugMessages)
{
    AppLogger logger;
    // Only warning and critical messages are switched on, so the qDebug line must not reach the
    // file.
    logger.setLogged(QtWarningMsg, true);
    logger.setLogged(QtCriticalMsg, true);
    logger.installMessageHandler();
    qDebug("a debug line");
    qWarning("a warning line");
    qCritical("a critical line");
    const QString path = logger.filePath();
    EXPECT_EQ(
        textsOf(path),
        (QStringList {path, QStringLiteral("a warning line"), QStringLiteral("a critical line")}));
}

TEST_F(AppLoggerTest, DestructionRemovesTheHandler)
{
    QString path;
    {
        AppLogger logger;
        logger.setLogged(QtWarningMsg, true);
        logger.installMessageHandler();
        path = logger.filePath();
    }
    // Destruction clears the instance, and a warning sent afterwards must not reach the file.
    EXPECT_EQ(AppLogger::instance(), nullptr);
    qWarning("after the logger");
    EXPECT_EQ(textsOf(path), QStringList {path});
}

TEST_F(AppLoggerTest, FatalMessageIsLoggedThenAborts)
{
    // The threadsafe style runs the death statement in a freshly started copy of the test binary
    // instead of a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Echoing fatal messages puts "the end" on standard error, which is what EXPECT_DEATH matches.
    EXPECT_DEATH(
        {
            AppLogger logger;
            logger.setLogged(QtFatalMsg, true);
            logger.setEchoed(QtFatalMsg, true);
            logger.installMessageHandler();
            qFatal("the end");
        },
        "the end");
}

TEST_F(AppLoggerTest, EightThreadsWriteOnlyWholeLines)
{
    constexpr int threads = 8;
    // Each thread writes 200 lines through the handler and 200 through the stream, 3200 in all
    // besides the path line.
    constexpr int linesPerWay = 200;
    AppLogger logger;
    logger.setLogged(QtWarningMsg, true);
    logger.installMessageHandler();
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([t, &logger] {
            for (int i = 0; i < linesPerWay; ++i) {
                qWarning("handler %d %d abcdefghijklmnopqrstuvwxyz", t, i);
                // The text goes in as two pieces, so the check also catches a line broken between
                // insertions.
                logger.stream() << "stream " << t << ' ' << i << " abcdefghij"
                                << "klmnopqrstuvwxyz";
            }
        });
    }
    for (std::thread &writer : writers)
        writer.join();
    const QStringList texts = textsOf(logger.filePath());
    // 1 + 2 * 8 * 200 = 3201: the path line plus every written line, none lost or split.
    ASSERT_EQ(texts.size(), 1 + 2 * threads * linesPerWay);
    const QRegularExpression whole(R"(^(handler|stream) [0-7] \d+ abcdefghijklmnopqrstuvwxyz$)");
    // Index 0 is the path line, so checking starts at 1.
    for (qsizetype index = 1; index < texts.size(); ++index)
        EXPECT_TRUE(whole.match(texts[index]).hasMatch()) << texts[index].toStdString();
}

} // namespace
