/*
 * Runs engine commands one at a time. submit() queues a command and startNextCommand() makes it
 * current. launchedSlot() prepares it and starts this QThread, whose run() executes it. finished()
 * then brings control to commandThreadFinishedSlot(), which finishes and deletes it and moves on.
 * Atomics share the cancel flags and the worker's thread id and priority with the worker and with
 * progress reports.
 */
#include "model/NymaskThread.h"

#include "model/NymaskCommand.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>

namespace {

/// How long the finished worker's OS thread may take to be released.
constexpr int workerExitTimeoutMs = 5000;
/// The engine's answer that cancels the running operation.
constexpr int cancelAnswer = 2;

std::atomic<NymaskThread *> queueInstance {nullptr};
// Process-wide like the instance, so setUndoQuery() works before any queue exists.
NymaskThread::UndoQuery undoQuery;

QByteArray statusTextOf(const NymaskCommand *command)
{
    return command->statusText().toLocal8Bit();
}

QByteArray detailsOf(const NymaskCommand *command)
{
    return command->details().toLocal8Bit();
}

} // namespace

NymaskThread::NymaskThread()
{
    setObjectName(QStringLiteral("NymaskThread"));
    queueInstance.store(this);
    // finished() comes from the worker; the slot runs queued on the GUI thread.
    connect(this, &QThread::finished, this, &NymaskThread::commandThreadFinishedSlot,
            Qt::AutoConnection);
}

NymaskThread::~NymaskThread()
{
    // Set first so any progress report from a running engine call answers cancel, letting
    // waitForWorker() return.
    shuttingDown_.store(true);
    waitForWorker();
    queueInstance.store(nullptr);
    // Whatever is left never runs; the queue owns it and ends it here.
    delete current_;
    current_ = nullptr;
    qDeleteAll(queue_);
    queue_.clear();
}

NymaskThread *NymaskThread::instance()
{
    return queueInstance.load();
}

void NymaskThread::setUndoQuery(UndoQuery query)
{
    undoQuery = std::move(query);
}

void NymaskThread::submit(NymaskCommand *command, int mode)
{
    if (!command)
        return;
    if (!accepting_) {
        delete command;
        return;
    }
    // After a dead library the submitter is told through the signal before the command is deleted.
    if (libraryDead_) {
        emit submissionRejectedLibraryDead(command);
        delete command;
        return;
    }
    if (mode == NotCancellable)
        command->notCancellable_ = true;
    // Counted at submission, whether or not the command later runs.
    if (command->changesDocument())
        ++modificationCount_;
    queue_.append(command);
    // When busy, commandThreadFinishedSlot() picks the command up after the current one.
    if (!busy_)
        startNextCommand();
}

void NymaskThread::cancel(NymaskCommand *command)
{
    if (!command)
        return;
    // Once the library is dead any command may be cancelled, even one marked not cancellable.
    if (!libraryDead_ && (!command->isCancellable() || command->notCancellable_))
        return;
    // The running command cannot be removed; cancelling_ makes its next progress report answer
    // cancel.
    if (command == current_) {
        emit commandCancelling(command);
        cancelling_.store(true);
        qWarning("%s - cancelling (%s)", statusTextOf(command).constData(),
                 detailsOf(command).constData());
        return;
    }
    if (queue_.removeOne(command))
        discardCommand(command);
}

void NymaskThread::cancelCommandsSlot()
{
    if (current_)
        cancel(current_);
    // Walking backwards keeps the indices still to be visited valid after removeAt().
    for (qsizetype i = queue_.size() - 1; i >= 0; --i) {
        NymaskCommand *command = queue_.at(i);
        const bool drop = libraryDead_ || (command->isCancellable() && !command->notCancellable_);
        if (drop) {
            queue_.removeAt(i);
            discardCommand(command);
        }
    }
    emit stateChanged();
}

bool NymaskThread::reportProgress(int percent, int user)
{
    emit commandProgress(percent, reinterpret_cast<void *>(std::intptr_t(user)));
    return !shuttingDown_.load() && !cancelling_.load();
}

void NymaskThread::setAccepting(bool accepting)
{
    accepting_ = accepting;
    lowPriorityWorker_.store(accepting);
    if (!accepting) {
        // The running worker keeps its lowered priority unless raised here; later workers read
        // lowPriorityWorker_ in run().
        const platform::OsThreadId worker = workerThread_.load();
        if (worker != 0 && isRunning())
            platform::raiseThreadPriority(worker);
    }
}

void NymaskThread::startNextCommand()
{
    busy_ = true;
    cancelling_.store(false);
    current_ = queue_.takeFirst();
    emit stateChanged();
    launchedSlot();
}

void NymaskThread::launchedSlot()
{
    NymaskCommand *command = current_;
    if (!command)
        return;
    qWarning("%s - prepare (%s)", statusTextOf(command).constData(),
             detailsOf(command).constData());
    if (!command->prepare()) {
        qWarning("%s - prepare failed", statusTextOf(command).constData());
        // Skips the worker and goes straight to the finish path; waitForWorker() then returns at
        // once since no thread was started.
        commandThreadFinishedSlot();
        return;
    }
    // Asked again: the prepare step may have filled in the handles.
    qWarning("%s - execute (%s)", statusTextOf(command).constData(),
             detailsOf(command).constData());
    // With a dead library the command is reported discarded but still passes through the finish
    // path and is deleted there.
    if (libraryDead_) {
        emit commandDiscarded(command);
        commandThreadFinishedSlot();
        return;
    }
    lowPriorityWorker_.store(accepting_);
    start();
    emit commandStarted(command);
}

void NymaskThread::run()
{
    workerThread_.store(platform::currentOsThreadId());
    if (lowPriorityWorker_.load()) {
        platform::lowerCurrentThreadPriority();
        // The queue may have stopped accepting between the check and the lowering.
        if (!lowPriorityWorker_.load())
            platform::raiseThreadPriority(workerThread_.load());
    }
    current_->execute();
}

void NymaskThread::waitForWorker()
{
    wait();
    // Exchanging to 0 makes a second wait on the same worker skip the OS-thread wait.
    const platform::OsThreadId worker = workerThread_.exchange(0);
    if (worker != 0)
        platform::waitForOsThreadExit(worker, workerExitTimeoutMs);
}

void NymaskThread::commandThreadFinishedSlot()
{
    NymaskCommand *command = current_;
    if (!command)
        return;
    waitForWorker();
    qWarning("%s - hasFinished (%s)", statusTextOf(command).constData(),
             detailsOf(command).constData());
    emit commandFinished(command);
    try {
        command->finish();
    } catch (const NymaskCommand::Error &error) {
        // The library stays dead: later submits are refused and every queued command is dropped,
        // not-cancellable ones included.
        libraryDead_ = true;
        emit deadLibrary(command, error.message);
        cancelCommandsSlot();
    }
    // Cleared before the undo query so a slot it reaches can submit and start the next command;
    // the busy_ check below then prevents a second start.
    busy_ = false;
    if (command->changesUndoStack())
        runUndoQuery(command->model());
    // A slot reached from the undo query may already have started the next command.
    if (current_ == command)
        current_ = nullptr;
    delete command;
    emit stateChanged();
    if (busy_)
        return;
    if (!queue_.isEmpty())
        startNextCommand();
    else if (!accepting_)
        emit closureComplete();
}

void NymaskThread::runUndoQuery(GmModel *model)
{
    if (!undoQuery)
        return;
    std::unique_ptr<NymaskCommand> query = undoQuery(model);
    // The query's finish runs only after a successful prepare; all three steps are synchronous
    // here, without logging or queue signals.
    if (query && query->prepare()) {
        query->execute();
        query->finish();
    }
}

void NymaskThread::discardCommand(NymaskCommand *command)
{
    emit commandDiscarded(command);
    qWarning("%s - discarded (%s)", statusTextOf(command).constData(),
             detailsOf(command).constData());
    command->discard();
    delete command;
}

namespace nymask {

int progressCallback(unsigned char percent, int user)
{
    NymaskThread *queue = NymaskThread::instance();
    if (!queue)
        return 0;
    // A false from reportProgress(), on cancel or shutdown, becomes cancelAnswer for the engine.
    return queue->reportProgress(percent, user) ? 0 : cancelAnswer;
}

} // namespace nymask
