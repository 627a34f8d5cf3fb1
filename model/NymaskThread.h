#pragma once

#include "platform/OsThread.h"

#include <QList>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class GmModel;
class NymaskCommand;

/// The engine command queue: runs one NymaskCommand at a time, prepare() on the GUI thread,
/// execute() on a worker (this QThread, started anew for every command), finish() back on the
/// GUI thread, then destroys it and starts the next.
///
/// The main window creates the one queue (reached through instance()) and destroys it after
/// closureComplete(). Workers run at low priority while the queue accepts and at the GUI thread's
/// priority while it drains; the engine threads a worker starts inherit its priority.
///
/// Ownership: submit() takes the command. The queue destroys every command it was given: after
/// its finish step, when dropped (cancel, cancel-all, dead library), when refused by submit(),
/// and when the queue is destroyed (queued commands and the current one, whose finish step then
/// does not run).
///
/// Threads: every operation and every signal except commandProgress() belong to the GUI thread.
/// reportProgress() and nymask::progressCallback() may be called from any thread; commandProgress
/// is emitted on the reporting thread.
///
/// Log: one warning-level message per step, "%s - prepare (%s)", "%s - execute (%s)",
/// "%s - prepare failed", "%s - hasFinished (%s)", "%s - cancelling (%s)" and
/// "%s - discarded (%s)", with the command's status text and details as 8-bit text.
class NymaskThread : public QThread
{
    Q_OBJECT

public:
    /// The submission modes: 1 makes a command immune to cancelling while the library is alive.
    enum SubmitMode { Ordinary = 0, NotCancellable = 1 };

    /// The synchronous undo and redo count query run after each command whose changesUndoStack()
    /// answers true: a command for the finished command's model, or null for none. Its prepare,
    /// execute and finish steps run on the GUI thread, unlogged and without the queue's signals.
    using UndoQuery = std::function<std::unique_ptr<NymaskCommand>(GmModel *model)>;

    /// Sets instance() to the new queue; no parent.
    NymaskThread();
    /// Tells a running engine call to cancel, waits for the worker and its OS thread, destroys
    /// the current and every queued command without their finish steps, and clears instance().
    ~NymaskThread() override;

    /// The one queue, or null when none exists.
    static NymaskThread *instance();
    /// Installs the undo count query (the document model does); an empty function means none.
    static void setUndoQuery(UndoQuery query);

    /// Takes the command and queues it; mode 1 marks it not cancellable. While not accepting the
    /// command is destroyed without a signal; after deadLibrary() it is destroyed after
    /// submissionRejectedLibraryDead(). Never touch the command after this call.
    void submit(NymaskCommand *command, int mode = Ordinary);
    /// Asks the running command to cancel (at its next progress report), or drops a queued one.
    /// No effect on a command that is not cancellable (unless the library is dead) or unknown.
    void cancel(NymaskCommand *command);
    /// Emits commandProgress(percent, user) on the calling thread; true ("go on") unless the
    /// running command was asked to cancel or the queue is being destroyed. Any thread.
    bool reportProgress(int percent, int user);

    /// Whether submissions are taken (true at construction).
    bool isAccepting() const { return accepting_; }
    /// Clearing starts the drain mode: submissions are ignored, workers run at high priority
    /// (the running one is raised, best effort) and closureComplete() follows the last command.
    /// Clearing while idle emits nothing.
    void setAccepting(bool accepting);

    bool isBusy() const { return busy_; }
    /// The command being prepared, executed or finished; null when idle.
    NymaskCommand *currentCommand() const { return current_; }
    /// Number of submitted commands not yet taken.
    int queuedCount() const { return int(queue_.size()); }
    /// Number of accepted submissions whose changesDocument() answered true.
    int modificationCount() const { return modificationCount_; }
    /// Set for good once a finish step threw NymaskCommand::Error.
    bool isLibraryDead() const { return libraryDead_; }

signals:
    void commandStarted(NymaskCommand *command);
    void commandFinished(NymaskCommand *command);
    void commandCancelling(NymaskCommand *command);
    void commandDiscarded(NymaskCommand *command);
    void commandProgress(int percent, void *user);
    void stateChanged();
    void closureComplete();
    void deadLibrary(NymaskCommand *command, QString message);
    void submissionRejectedLibraryDead(NymaskCommand *command);

public slots:
    /// Cancels the running command and drops every queued cancellable command (every queued
    /// command once the library is dead); then emits stateChanged().
    void cancelCommandsSlot();
    /// Prepares the current command and starts its worker; the queue's own step.
    void launchedSlot();

private slots:
    /// Waits for the worker, finishes and destroys the current command, starts the next.
    void commandThreadFinishedSlot();

protected:
    /// The worker: runs the current command's execute step.
    void run() override;

private:
    void startNextCommand();
    void waitForWorker();
    void discardCommand(NymaskCommand *command);
    void runUndoQuery(GmModel *model);

    bool accepting_ = true;
    bool busy_ = false;
    // Polled by the engine's progress reports on other threads.
    std::atomic<bool> cancelling_ {false};
    std::atomic<bool> shuttingDown_ {false};
    NymaskCommand *current_ = nullptr;
    QList<NymaskCommand *> queue_;
    int modificationCount_ = 0;
    bool libraryDead_ = false;

    // The running worker's OS thread (0 when no worker ran since the last wait), and whether it
    // should run at low priority; both shared with the worker.
    std::atomic<platform::OsThreadId> workerThread_ {0};
    std::atomic<bool> lowPriorityWorker_ {true};
};

namespace nymask {

/// The progress callback every command hands to the engine: reportProgress() on the queue,
/// answering 0 (go on) or 2 (cancel). Keeps no state; 0 when no queue exists. Any thread.
int progressCallback(unsigned char percent, int user);

} // namespace nymask
