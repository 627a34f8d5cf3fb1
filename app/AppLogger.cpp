/*
 * Writes one log file per run. The constructor first makes this object the process-wide instance,
 * then makes the private log folder under the cache base, deletes old logs and opens a new file
 * named for the start time. If any of those steps fails, it opens the null device instead. Every
 * line goes through stream(), which takes the recursive mutex and writes the time prefix; the
 * returned Line keeps that lock until its destructor ends and flushes the line. handleMessage
 * reads the instance and the two atomic type tables to echo a message, log it, or both, and it
 * aborts on fatal messages.
 */
#include "app/AppLogger.h"

#include "app/AppKeys.h"
#include "app/ProductInfo.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <QTime>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Atomic because the message handler reads it from any thread; it is null before construction and
// after destruction.
std::atomic<AppLogger *> AppLogger::instance_ {nullptr};

namespace {

// Owner-only access: read, write and enter for the folder, read and write for the file.
constexpr mode_t privateFolderMode = 0700;
constexpr mode_t privateFileMode = 0600;
/// Log files of this age in days or younger stay.
constexpr qint64 keptLogAgeDays = 6;
const char *const nullDevice = "/dev/null";

QString timePrefix()
{
    // The trailing space separates the prefix from the line's text; the time is local.
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz "));
}

/// True when `path` is a real folder (not a link to one) owned by this user.
bool isOwnFolder(const QByteArray &path)
{
    struct stat info
    {
    };
    // lstat does not follow links, so a link to a folder is reported as a link and fails S_ISDIR.
    if (::lstat(path.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

} // namespace

AppLogger::Line::Line(QTextStream *stream, std::unique_lock<std::recursive_mutex> lock)
    : stream_(stream), lock_(std::move(lock))
{
}

// The moved-from Line gets a null stream so that its destructor writes no second newline, and the
// lock moves with it so it is held exactly once.
AppLogger::Line::Line(Line &&other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)), lock_(std::move(other.lock_))
{
}

AppLogger::Line::~Line()
{
    // A null stream means either a moved-from Line or a log with no stream; the lock_ member still
    // releases after the body.
    if (!stream_)
        return;
    *stream_ << '\n';
    // Flushing every line means a crash loses at most the line still being written.
    stream_->flush();
}

AppLogger::AppLogger()
{
    instance_.store(this);
    const QString folder = logFolder();
    QString error = openFolder();
    // Old logs are deleted and a file is opened only when the folder step succeeded; otherwise the
    // folder error is passed on as the warning text.
    if (error.isEmpty()) {
        deleteOldLogs(folder);
        error = openFile(folder);
    }
    // A null stream covers both a folder failure and a failure inside openFile.
    if (!stream_)
        openNullDevice(error);
}

AppLogger::~AppLogger()
{
    // Installing null returns the current handler and restores the default one; a handler that is
    // not ours is put back at once.
    const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    if (previous != &AppLogger::handleMessage)
        qInstallMessageHandler(previous);
    {
        // Taken under the lock, so a thread still writing a Line finishes before the stream goes.
        // The order runs stream, then file, then handle, because each wraps the next; a QFile
        // opened on a FILE* leaves the handle open, so it needs its own fclose.
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        delete stream_;
        stream_ = nullptr;
        delete file_;
        file_ = nullptr;
        if (handle_)
            std::fclose(handle_);
        handle_ = nullptr;
    }
    AppLogger *self = this;
    // Clears the instance only while it is still this object, so a newer logger's registration
    // stays.
    instance_.compare_exchange_strong(self, nullptr);
}

QString AppLogger::cacheBase()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

QString AppLogger::logFolder()
{
    return cacheBase() + QLatin1Char('/') + ProductInfo::instance->settingsName;
}

QString AppLogger::openFolder()
{
    const QString base = cacheBase();
    const QString name = ProductInfo::instance->settingsName;
    const QByteArray folder = QFile::encodeName(logFolder());
    // mkpath gives the base its default permissions; only the log folder itself gets the private
    // mode.
    QDir().mkpath(base);

    struct stat info
    {
    };
    const bool exists = ::lstat(folder.constData(), &info) == 0;
    // A missing folder is made; then, new or old, it must be a real folder owned by the effective
    // user. An existing link at that path fails here.
    if ((!exists && ::mkdir(folder.constData(), privateFolderMode) != 0) || !isOwnFolder(folder))
        return QStringLiteral("Failed to mkdir %1 in directory %2").arg(name, base);
    // Set again because mkdir's mode is reduced by the umask and an existing folder may be more
    // open.
    if (::chmod(folder.constData(), privateFolderMode) != 0)
        return QStringLiteral("Failed to set permissions for %1 in directory %2").arg(name, base);
    QDir dir(base);
    if (!dir.cd(name))
        return QStringLiteral("Failed to cd to %1 in directory %2").arg(name, base);
    return QString();
}

void AppLogger::deleteOldLogs(const QString &folder)
{
    const QDate today = QDate::currentDate();
    // QDir::Time lists newest first, so Reversed gives oldest first, which lets the loop stop
    // early.
    const QFileInfoList logs
        = QDir(folder).entryInfoList({QStringLiteral("20*") + AppKeys::textExtension},
                                     QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
    for (const QFileInfo &log : logs) {
        // Example: today is the 10th; a file modified on the 3rd is 7 days old and is removed,
        // while one from the 4th is 6 days old and ends the loop.
        if (log.lastModified().date().daysTo(today) <= keptLogAgeDays)
            break;
        QFile::remove(log.filePath());
    }
}

QString AppLogger::openFile(const QString &folder)
{
    const QString name
        = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd_hh.mm.ss.zzz"))
        + AppKeys::textExtension;
    const QString path = folder + QLatin1Char('/') + name;
    const QString failure = QStringLiteral("Failed to open file %1").arg(path);

    // O_NOFOLLOW refuses a link at the path, O_TRUNC empties a file of the same name, and
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int descriptor
        = ::open(QFile::encodeName(path).constData(),
                 O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, privateFileMode);
    if (descriptor < 0)
        return failure;
    // On success the FILE* owns the descriptor; only on failure must the descriptor be closed by
    // hand.
    handle_ = ::fdopen(descriptor, "wb");
    if (!handle_) {
        ::close(descriptor);
        return failure;
    }
    file_ = new QFile;
    // On failure handle_ stays open; openNullDevice closes it before reusing the member.
    if (!file_->open(handle_, QIODevice::Append | QIODevice::Text)) {
        delete file_;
        file_ = nullptr;
        return failure;
    }
    stream_ = new QTextStream(file_);
    filePath_ = path;
    writeLine(path);
    return QString();
}

void AppLogger::openNullDevice(const QString &error)
{
    qWarning("Could not establish logger: %s", qPrintable(error));
    delete file_;
    file_ = nullptr;
    if (handle_)
        std::fclose(handle_);
    // Writers keep a stream either way; only when this fopen also fails does stream_ stay null and
    // hasStream() report false.
    handle_ = std::fopen(nullDevice, "w");
    if (handle_)
        stream_ = new QTextStream(handle_, QIODevice::WriteOnly);
}

AppLogger::Line AppLogger::stream()
{
    // The mutex is recursive, so a thread holding a Line that calls writeLine does not deadlock.
    // The lock is taken before the prefix, keeping prefix and text together.
    std::unique_lock<std::recursive_mutex> lock(mutex_);
    if (stream_)
        *stream_ << timePrefix();
    return Line(stream_, std::move(lock));
}

void AppLogger::writeLine(const QString &text)
{
    stream() << text;
}

void AppLogger::writeLine(const char *text)
{
    writeLine(QString::fromUtf8(text));
}

void AppLogger::setEchoed(QtMsgType type, bool on)
{
    // Types beyond the table's five slots are ignored here and by lookUp.
    if (std::size_t(type) < echoed_.size())
        echoed_[std::size_t(type)].store(on);
}

void AppLogger::setLogged(QtMsgType type, bool on)
{
    if (std::size_t(type) < logged_.size())
        logged_[std::size_t(type)].store(on);
}

bool AppLogger::lookUp(const TypeTable &table, QtMsgType type)
{
    return std::size_t(type) < table.size() && table[std::size_t(type)].load();
}

void AppLogger::installMessageHandler()
{
    qInstallMessageHandler(&AppLogger::handleMessage);
}

void AppLogger::handleMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // With no logger, a message is neither echoed nor logged, but a fatal one still aborts below.
    if (AppLogger *logger = instance()) {
        if (lookUp(logger->echoed_, type)) {
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
            std::fflush(stderr);
        }
        if (lookUp(logger->logged_, type))
            logger->writeLine(message);
    }
    // Replacing the default handler also replaces its abort on fatal messages, so the abort
    // happens here.
    if (type == QtFatalMsg)
        std::abort();
}
