#pragma once

#include <QString>
#include <QTextStream>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

class QFile;

/// The application log: one file per run in the per-user cache folder "GlimIt", named for the
/// start time ("yyyy.MM.dd_hh.mm.ss.zzz.txt"), whose first line is its own path. Every line is
/// "hh:mm:ss.zzz " (local time) + text + "\n", flushed at once.
///
/// The folder is the user's alone: it is made with mode 0700 (an existing one is set to 0700) and
/// the file with 0600; a folder that is a symbolic link, not a folder, or owned by somebody else
/// counts as not made. Whenever the folder or the file cannot be had, the warning "Could not
/// establish logger: %s" goes to the toolkit's default output and the log goes to /dev/null; the
/// program runs on. At start-up, log files ("20*.txt") last modified 7 or more days before today
/// are deleted, oldest first, stopping at the first younger one.
///
/// Exactly one logger exists at a time, reached through instance(); main() makes it first and
/// deletes it last. Writing is thread-safe: every line is written whole under one lock, both by
/// writeLine() and by a Line from stream(). The message handler runs on whichever thread raised
/// the message. Construction, the tables and installMessageHandler() belong to the GUI thread.
class AppLogger
{
public:
    /// One log line being written. It holds the log's lock from stream() until it is destroyed,
    /// so no other thread's text can enter it; its destructor ends the line and flushes. Do not
    /// hold one across a call that may log (that thread's further lines would land inside it).
    class Line
    {
    public:
        Line(Line &&other) noexcept;
        Line(const Line &) = delete;
        Line &operator=(const Line &) = delete;
        Line &operator=(Line &&) = delete;
        ~Line();

        /// Appends anything a QTextStream takes; nothing when the log has no stream.
        template<typename T> Line &operator<<(const T &value)
        {
            if (stream_)
                *stream_ << value;
            return *this;
        }

    private:
        friend class AppLogger;
        Line(QTextStream *stream, std::unique_lock<std::recursive_mutex> lock);
        QTextStream *stream_;
        std::unique_lock<std::recursive_mutex> lock_;
    };

    /// Opens the log (see the class comment) and makes this the instance.
    AppLogger();
    /// Removes the message handler when it is this logger's (none is installed afterwards),
    /// closes the log and clears the instance.
    ~AppLogger();
    AppLogger(const AppLogger &) = delete;
    AppLogger &operator=(const AppLogger &) = delete;

    /// The current logger, or null.
    static AppLogger *instance() { return instance_.load(); }

    /// The per-user cache folder that holds the log folder and the problem-report folder.
    static QString cacheBase();
    /// The log folder: cacheBase() + "/GlimIt".
    static QString logFolder();

    /// Starts a line: writes the time prefix and returns the line, which the caller fills.
    Line stream();
    /// Writes one whole line.
    void writeLine(const QString &text);
    /// The same for an 8-bit text, converted as UTF-8.
    void writeLine(const char *text);

    /// Whether the log has a text stream (false only when even /dev/null could not be opened).
    bool hasStream() const { return stream_ != nullptr; }
    /// The log file's path; empty while the log goes to /dev/null.
    QString filePath() const { return filePath_; }

    /// Which message types the handler copies to standard error, and which it writes to the log.
    /// Every type starts false.
    void setEchoed(QtMsgType type, bool on);
    void setLogged(QtMsgType type, bool on);

    /// Makes handleMessage the toolkit's message handler, replacing the previous one.
    void installMessageHandler();

private:
    using TypeTable = std::array<std::atomic<bool>, 5>;

    static void handleMessage(QtMsgType type, const QMessageLogContext &context,
                              const QString &message);
    static bool lookUp(const TypeTable &table, QtMsgType type);

    QString openFolder();
    void deleteOldLogs(const QString &folder);
    QString openFile(const QString &folder);
    void openNullDevice(const QString &error);

    std::FILE *handle_ = nullptr;
    QFile *file_ = nullptr;
    QTextStream *stream_ = nullptr;
    TypeTable echoed_ {};
    TypeTable logged_ {};
    QString filePath_;
    std::recursive_mutex mutex_;

    static std::atomic<AppLogger *> instance_;
};
