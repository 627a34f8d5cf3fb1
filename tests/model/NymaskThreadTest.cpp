/*
 * Tests NymaskThread, the command queue. prepare and finish of each submitted NymaskCommand run on
 * the GUI thread, while execute runs on the queue's worker and calls the fake engine, whose
 * progress reaches nymask::progressCallback and commandProgress. TestCommand writes each step into
 * a shared journal, the fixture turns every queue signal into a line in events, and a message
 * handler captures the queue's " - " warning lines. Each test compares these three records.
 * Together they cover call order, cancel modes, failed prepare, the undo query, library death,
 * closing, destruction and worker priority.
 */
#include "model/NymaskThread.h"
#include "model/EngineApi.h"
#include "model/FakeEngine.h"
#include "model/NymaskCommand.h"
#include "testsupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMutex>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <memory>
#include <sys/resource.h>

namespace {

// Upper bound for every wait in this file, in milliseconds; a wait that runs out fails its
// assertion instead of hanging the test.
constexpr int waitMs = 5000;

/// Everything the test commands and the queue's signals report, in order (GUI thread only).
using Journal = QStringList;

/// What a TestCommand answers.
struct CommandSetup
{
    // False makes prepare fail: execute is skipped, but finish still runs and the next command
    // starts.
    bool prepares = true;
    // False makes both cancel and cancelCommandsSlot leave the command alone.
    bool cancellable = true;
    bool changesDocument = true;
    // True makes the queue run one undo query after the command's finish and before deleting it.
    bool changesUndoStack = false;
    // True makes finish throw Error, after which the queue declares the library dead.
    bool throwsError = false;
    QString details;
    QString detailsAfterPrepare; ///< replaces details in prepare when not empty
};

/// A command whose steps record themselves and whose answers the test sets.
class TestCommand : public NymaskCommand
{
public:
    // model may be null. The undo-query test passes one so it can check that the queue hands the
    // same pointer to the query factory.
    TestCommand(Journal *journal, const QString &name, CommandSetup setup = CommandSetup(),
                GmModel *model = nullptr)
        : NymaskCommand(model, name), journal_(journal), setup_(setup), details_(setup.details)
    {
    }
    // The journal line shows when the queue deletes the command, and that this happens exactly
    // once.
    ~TestCommand() override { journal_->append(statusText() + " destroyed"); }

    QString details() const override { return details_; }
    bool prepare() override
    {
        record("prepare");
        // Changing details during prepare shows which log lines read them before prepare and which
        // after: only the prepare line sees the first value.
        if (!setup_.detailsAfterPrepare.isEmpty())
            details_ = setup_.detailsAfterPrepare;
        return setup_.prepares;
    }
    // Records its thread and nice value for the tests to read at finish, then makes one engine
    // call with nymask::progressCallback. The returned status is the value that finish reports.
    void execute() override
    {
        executeThread = QThread::currentThread();
        // getpriority can return -1 as a valid priority, so errno is cleared first to tell that
        // case apart from an error.
        errno = 0;
        executeNice = getpriority(PRIO_PROCESS, 0);
        status = EngineApi::instance().analyseImage(nullptr, nymask::progressCallback);
    }
    void finish() override
    {
        // The status shows what execute did. -1 is the initial value, kept when prepare failed. 0
        // is what the fake engine returns when left alone. 2 comes back after a cancel.
        record(QStringLiteral("finish %1").arg(status));
        if (setup_.throwsError)
            throw Error();
    }
    void discard() override { record("discard"); }
    bool isCancellable() const override { return setup_.cancellable; }
    bool changesDocument() const override { return setup_.changesDocument; }
    bool changesUndoStack() const override { return setup_.changesUndoStack; }

    // Written by execute on the worker, read by the finish step on the GUI thread.
    QThread *executeThread = nullptr;
    int executeNice = 0;
    NyStatus status = -1;

private:
    void record(const char *step) { record(QString::fromLatin1(step)); }
    void record(const QString &step)
    {
        // Steps on the GUI thread add nothing. A step run anywhere else gets a suffix, so the
        // expected journals would no longer match.
        const bool gui = QThread::currentThread() == QCoreApplication::instance()->thread();
        journal_->append(statusText() + " " + step + (gui ? "" : " (off the GUI thread)"));
    }

    Journal *journal_;
    CommandSetup setup_;
    QString details_;
};

/// The undo count query as the queue runs it: prepare, execute and finish on the GUI thread.
class UndoQueryCommand : public NymaskCommand
{
public:
    // prepares decides whether the queue goes on to execute and finish the query.
    UndoQueryCommand(Journal *journal, GmModel *model, bool prepares)
        : NymaskCommand(model, QStringLiteral("Query")), journal_(journal), prepares_(prepares)
    {
    }
    bool prepare() override
    {
        journal_->append(QStringLiteral("query prepare") + onGuiThread());
        return prepares_;
    }
    void execute() override { journal_->append(QStringLiteral("query execute") + onGuiThread()); }
    void finish() override { journal_->append(QStringLiteral("query finish") + onGuiThread()); }

private:
    static QString onGuiThread()
    {
        return QThread::currentThread() == QCoreApplication::instance()->thread()
            ? QString()
            : QStringLiteral(" (off the GUI thread)");
    }
    Journal *journal_;
    bool prepares_;
};

// Guards capturedLog, because the message handler runs on whichever thread logs, the worker
// included.
QMutex logMutex;
QStringList *capturedLog = nullptr;

// Keeps only warnings that contain " - ", the form of the queue's own log lines, and only while a
// test has set capturedLog.
void captureQueueLog(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&logMutex);
    if (capturedLog && type == QtWarningMsg && message.contains(QStringLiteral(" - ")))
        capturedLog->append(message);
}

class NymaskThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        {
            QMutexLocker lock(&logMutex);
            // The target is set before the handler is installed, and the queue is created after
            // both, so the queue's first lines are captured.
            capturedLog = &log;
        }
        previousHandler_ = qInstallMessageHandler(captureQueueLog);
        queue = std::make_unique<NymaskThread>();
        recordSignals();
    }
    void TearDown() override
    {
        // The queue goes first, so anything it logs while shutting down still reaches this test's
        // log. The undo query is set per process, so it is cleared before the next test.
        queue.reset();
        NymaskThread::setUndoQuery({});
        qInstallMessageHandler(previousHandler_);
        QMutexLocker lock(&logMutex);
        capturedLog = nullptr;
    }

    // Each signal becomes one line in events. receiver_ lives on the GUI thread, so every line is
    // appended there in emission order.
    void recordSignals()
    {
        // statusText holds the name given to the TestCommand constructor.
        auto name = [](NymaskCommand *command) { return command->statusText(); };
        QObject::connect(queue.get(), &NymaskThread::stateChanged, &receiver_,
                         [this] { events << "stateChanged"; });
        QObject::connect(queue.get(), &NymaskThread::commandStarted, &receiver_,
                         [this, name](NymaskCommand *c) { events << "started " + name(c); });
        QObject::connect(queue.get(), &NymaskThread::commandFinished, &receiver_,
                         [this, name](NymaskCommand *c) { events << "finished " + name(c); });
        QObject::connect(queue.get(), &NymaskThread::commandCancelling, &receiver_,
                         [this, name](NymaskCommand *c) { events << "cancelling " + name(c); });
        QObject::connect(queue.get(), &NymaskThread::commandDiscarded, &receiver_,
                         [this, name](NymaskCommand *c) { events << "discarded " + name(c); });
        QObject::connect(queue.get(), &NymaskThread::closureComplete, &receiver_,
                         [this] { events << "closureComplete"; });
        QObject::connect(queue.get(), &NymaskThread::deadLibrary, &receiver_,
                         [this, name](NymaskCommand *c, const QString &message) {
                             events << "deadLibrary " + name(c) + " " + message;
                         });
        QObject::connect(queue.get(), &NymaskThread::submissionRejectedLibraryDead, &receiver_,
                         [this, name](NymaskCommand *c) { events << "rejected " + name(c); });
        // Emitted on the reporting thread; recorded in order on the GUI thread.
        QObject::connect(
            queue.get(), &NymaskThread::commandProgress, &receiver_,
            [this](int percent, void *) { events << QStringLiteral("progress %1").arg(percent); },
            Qt::QueuedConnection);
    }

    // Submitting the result hands it to the queue, which deletes it whether it is run, discarded
    // or refused.
    TestCommand *command(const QString &name, CommandSetup setup = CommandSetup())
    {
        return new TestCommand(&journal, name, setup);
    }

    /// Runs the event loop until the queue is idle.
    bool drain()
    {
        // Unlike the session fixture's drain, this one does not wait for the queue to be
        // accepting, because several tests leave it closed.
        return QTest::qWaitFor([this] { return !queue->isBusy() && queue->queuedCount() == 0; },
                               waitMs);
    }

    FakeEngine engine;
    Journal journal;
    QStringList events;
    QStringList log;
    std::unique_ptr<NymaskThread> queue;

private:
    // Context object for the signal connections; they end when the fixture is destroyed.
    QObject receiver_;
    QtMessageHandler previousHandler_ = nullptr;
};

TEST_F(NymaskThreadTest, ConstructionSetsTheInstanceAndName)
{
    EXPECT_EQ(NymaskThread::instance(), queue.get());
    EXPECT_EQ(queue->objectName(), QStringLiteral("NymaskThread"));
    EXPECT_TRUE(queue->isAccepting());
    queue.reset();
    EXPECT_EQ(NymaskThread::instance(), nullptr);
    // With the instance gone, the progress callback still answers 0.
    EXPECT_EQ(nymask::progressCallback(10, 0), 0);
}

TEST_F(NymaskThreadTest, OneCommandSignalsInOrder)
{
    queue->submit(command("A"));
    ASSERT_TRUE(drain());
    // The fake engine reports 50 and then 100. A stateChanged comes before start and another after
    // finish.
    EXPECT_EQ(events,
              (QStringList {"stateChanged", "started A", "progress 50", "progress 100",
                            "finished A", "stateChanged"}));
    EXPECT_EQ(journal, (QStringList {"A prepare", "A finish 0", "A destroyed"}));
    // One accepted submission raises the count from 0 to 1; the refusal test shows that a refused
    // one leaves it at 0.
    EXPECT_EQ(queue->modificationCount(), 1);
}

TEST_F(NymaskThreadTest, ExecuteRunsOffTheGuiThreadOnANewWorkerEachTime)
{
    CommandSetup setup;
    auto *first = command("A", setup);
    QThread *executeThread = nullptr;
    // The queue serves as context, so the lambda runs on the GUI thread during commandFinished,
    // before the command is deleted.
    QObject::connect(queue.get(), &NymaskThread::commandFinished, queue.get(),
                     [&](NymaskCommand *c) {
                         if (c == first)
                             executeThread = static_cast<TestCommand *>(c)->executeThread;
                     });
    queue->submit(first);
    queue->submit(command("B"));
    ASSERT_TRUE(drain());
    // An executeThread equal to the queue object shows that NymaskThread is itself the QThread
    // that ran execute.
    EXPECT_EQ(executeThread, queue.get());
    EXPECT_EQ(journal,
              (QStringList {"A prepare", "A finish 0", "A destroyed", "B prepare", "B finish 0",
                            "B destroyed"}));
    EXPECT_EQ(engine.callNames(), (std::vector<std::string> {"NyAnalyseImage", "NyAnalyseImage"}));
}

TEST_F(NymaskThreadTest, LogLinesAreExact)
{
    CommandSetup setup;
    setup.details = "0x0";
    setup.detailsAfterPrepare = "0x1234";
    queue->submit(command("Working...", setup));
    CommandSetup failing;
    failing.prepares = false;
    failing.details = "d";
    queue->submit(command("Failing...", failing));
    ASSERT_TRUE(drain());
    // The failing command logs "prepare failed" after its prepare line and still logs hasFinished;
    // it never logs execute.
    EXPECT_EQ(log,
              (QStringList {"Working... - prepare (0x0)", "Working... - execute (0x1234)",
                            "Working... - hasFinished (0x1234)", "Failing... - prepare (d)",
                            "Failing... - prepare failed", "Failing... - hasFinished (d)"}));
}

TEST_F(NymaskThreadTest, RefusedWhileNotAcceptingAndDestroyed)
{
    queue->setAccepting(false);
    queue->submit(command("A"));
    // A refused command emits no signal, is never prepared, adds no modification and is deleted at
    // once.
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(journal, QStringList {"A destroyed"});
    EXPECT_EQ(queue->modificationCount(), 0);
    EXPECT_FALSE(queue->isBusy());
    EXPECT_TRUE(engine.calls().empty());
}

TEST_F(NymaskThreadTest, ErrorDeclaresTheLibraryDeadAndDropsEverythingQueued)
{
    // The worker stays inside NyAnalyseImage until release, so the next three submissions queue up
    // behind Bad.
    engine.holdNext("NyAnalyseImage");
    CommandSetup failing;
    failing.throwsError = true;
    failing.cancellable = false;
    failing.changesUndoStack = true;
    int queries = 0;
    // Counts the factory calls. Bad changes the undo stack, so one query is expected even though
    // its finish throws.
    NymaskThread::setUndoQuery([&](GmModel *model) {
        ++queries;
        return std::make_unique<UndoQueryCommand>(&journal, model, true);
    });
    queue->submit(command("Bad", failing));
    ASSERT_TRUE(engine.waitUntilHeld());
    CommandSetup uncancellable;
    uncancellable.cancellable = false;
    queue->submit(command("Fixed", uncancellable));
    // NotCancellable mode protects Immune from cancelling, but not from being dropped when the
    // library dies.
    queue->submit(command("Immune"), NymaskThread::NotCancellable);
    queue->submit(command("Plain"));
    engine.release();
    ASSERT_TRUE(drain());

    EXPECT_TRUE(queue->isLibraryDead());
    EXPECT_EQ(queries, 1);
    // How many progress reports the held call made varies; the order after it does not.
    const QStringList expectedTail {"finished Bad",     "deadLibrary Bad Library Fault",
                                    "cancelling Bad",   "discarded Plain",
                                    "discarded Immune", "discarded Fixed",
                                    "stateChanged",     "stateChanged"};
    // After finished Bad, the queue declares the library dead, cancels Bad, then discards the
    // queued commands newest first, whatever their cancel setting or mode.
    ASSERT_GE(events.size(), expectedTail.size());
    EXPECT_EQ(events.mid(events.size() - expectedTail.size()), expectedTail);
    // The undo query still runs after the discards and before Bad is deleted, so Bad is deleted
    // last.
    EXPECT_EQ(
        journal,
        (QStringList {"Bad prepare", "Bad finish 0", "Plain discard", "Plain destroyed",
                      "Immune discard", "Immune destroyed", "Fixed discard", "Fixed destroyed",
                      "query prepare", "query execute", "query finish", "Bad destroyed"}));
    // The parentheses are empty because these commands have no details.
    EXPECT_TRUE(log.contains("Bad - cancelling ()"));
    EXPECT_TRUE(log.contains("Plain - discarded ()"));

    // From now on every submission is refused, with one signal, and destroyed.
    events.clear();
    journal.clear();
    queue->submit(command("Late"));
    // The late command is never queued, so it gets rejected rather than discarded, and it is
    // deleted at once.
    EXPECT_EQ(events, QStringList {"rejected Late"});
    EXPECT_EQ(journal, QStringList {"Late destroyed"});
    EXPECT_FALSE(queue->isBusy());
}

TEST_F(NymaskThreadTest, ModeOneIsImmuneToCancelling)
{
    engine.holdNext("NyAnalyseImage");
    queue->submit(command("Running"), NymaskThread::NotCancellable);
    ASSERT_TRUE(engine.waitUntilHeld());
    auto *immune = command("Immune");
    queue->submit(immune, NymaskThread::NotCancellable);
    // Both Running and Immune were submitted NotCancellable, so neither cancelling one command nor
    // cancelling all removes anything. This holds even though each TestCommand says it is
    // cancellable.
    queue->cancel(immune);
    queue->cancelCommandsSlot();
    EXPECT_EQ(queue->queuedCount(), 1);
    engine.release();
    ASSERT_TRUE(drain());
    EXPECT_FALSE(events.contains("cancelling Running"));
    EXPECT_EQ(journal,
              (QStringList {"Running prepare", "Running finish 0", "Running destroyed",
                            "Immune prepare", "Immune finish 0", "Immune destroyed"}));
}

TEST_F(NymaskThreadTest, CancellingAQueuedCommandDiscardsIt)
{
    engine.holdNext("NyAnalyseImage");
    queue->submit(command("Running"));
    ASSERT_TRUE(engine.waitUntilHeld());
    CommandSetup setup;
    setup.details = "0xabc";
    auto *queued = command("Queued", setup);
    queue->submit(queued);
    // The count rises on each submission, 1 for Running and 2 for Queued; cancelling does not
    // lower it.
    EXPECT_EQ(queue->modificationCount(), 2);
    queue->cancel(queued);
    EXPECT_EQ(queue->queuedCount(), 0);
    EXPECT_TRUE(events.contains("discarded Queued"));
    EXPECT_TRUE(log.contains("Queued - discarded (0xabc)"));
    // A discarded command is never prepared; discard runs, then the deletion.
    EXPECT_EQ(journal, (QStringList {"Running prepare", "Queued discard", "Queued destroyed"}));
    EXPECT_EQ(queue->modificationCount(), 2);
    engine.release();
    ASSERT_TRUE(drain());
}

TEST_F(NymaskThreadTest, CancellingTheRunningCommandTwice)
{
    engine.holdNext("NyAnalyseImage");
    auto *running = command("Running");
    queue->submit(running);
    ASSERT_TRUE(engine.waitUntilHeld());
    queue->cancel(running);
    queue->cancel(running);
    ASSERT_TRUE(drain());
    // Each cancel of the running command signals and logs again, yet finish runs only once.
    EXPECT_EQ(events.count("cancelling Running"), 2);
    EXPECT_EQ(log.count("Running - cancelling ()"), 2);
    // The held engine call saw the answer 2 and returned the cancelled status; one finish.
    EXPECT_EQ(journal, (QStringList {"Running prepare", "Running finish 2", "Running destroyed"}));
    // 2 is the callback answer once the running command has been cancelled.
    EXPECT_EQ(engine.callbackAnswers().back(), 2);
}

TEST_F(NymaskThreadTest, CancellingANotCancellableCommandDoesNothing)
{
    engine.holdNext("NyAnalyseImage");
    CommandSetup setup;
    setup.cancellable = false;
    auto *running = command("Init", setup);
    queue->submit(running);
    ASSERT_TRUE(engine.waitUntilHeld());
    auto *queued = command("Next", setup);
    queue->submit(queued);
    queue->cancel(running);
    queue->cancel(queued);
    queue->cancelCommandsSlot();
    engine.release();
    ASSERT_TRUE(drain());
    // A command whose isCancellable is false is left alone by all three cancel calls, whether
    // running or queued.
    EXPECT_FALSE(events.contains("cancelling Init"));
    EXPECT_EQ(journal,
              (QStringList {"Init prepare", "Init finish 0", "Init destroyed", "Next prepare",
                            "Next finish 0", "Next destroyed"}));
}

TEST_F(NymaskThreadTest, CancelAllDropsOnlyCancellableQueuedCommands)
{
    engine.holdNext("NyAnalyseImage");
    queue->submit(command("Running"));
    ASSERT_TRUE(engine.waitUntilHeld());
    CommandSetup fixed;
    fixed.cancellable = false;
    queue->submit(command("First"));
    queue->submit(command("Fixed", fixed));
    queue->submit(command("Last"));
    events.clear();
    queue->cancelCommandsSlot();
    // cancelCommandsSlot cancels the running command first, then discards the cancellable queued
    // commands from the back, skipping Fixed. It ends with one stateChanged.
    EXPECT_EQ(
        events,
        (QStringList {"cancelling Running", "discarded Last", "discarded First", "stateChanged"}));
    ASSERT_TRUE(drain());
    // Only Running and Fixed ever reach prepare; the discarded commands do not.
    EXPECT_EQ(journal.filter("prepare"), (QStringList {"Running prepare", "Fixed prepare"}));
}

TEST_F(NymaskThreadTest, FailedPrepareSkipsExecuteButFinishesAndStartsTheNext)
{
    CommandSetup failing;
    failing.prepares = false;
    queue->submit(command("Bad", failing));
    queue->submit(command("Good"));
    ASSERT_TRUE(drain());
    // commandStarted follows only a successful prepare, so Bad never gets one.
    EXPECT_FALSE(events.contains("started Bad"));
    EXPECT_EQ(events.mid(0, 3), (QStringList {"stateChanged", "finished Bad", "stateChanged"}));
    // Bad's finish reports -1 because execute never ran.
    EXPECT_EQ(journal,
              (QStringList {"Bad prepare", "Bad finish -1", "Bad destroyed", "Good prepare",
                            "Good finish 0", "Good destroyed"}));
    // One engine call, from Good alone.
    EXPECT_EQ(engine.callNames(), std::vector<std::string> {"NyAnalyseImage"});
}

TEST_F(NymaskThreadTest, OneUndoQueryPerCommandThatChangesTheUndoStack)
{
    // The pointer is only compared, as the value the factory must receive; nothing here reads
    // through it.
    auto *model = reinterpret_cast<GmModel *>(&journal);
    QList<GmModel *> models;
    bool prepares = true;
    NymaskThread::setUndoQuery([&](GmModel *m) {
        models << m;
        return std::make_unique<UndoQueryCommand>(&journal, m, prepares);
    });
    CommandSetup undoing;
    undoing.changesUndoStack = true;
    queue->submit(new TestCommand(&journal, "Undo", undoing, model));
    queue->submit(command("Plain"));
    ASSERT_TRUE(drain());
    // Only Undo calls the factory, with its own model pointer; Plain changes no undo stack.
    EXPECT_EQ(models, QList<GmModel *> {model});
    // All three query steps run on the GUI thread, between Undo's finish and its deletion, and
    // before Plain starts.
    EXPECT_EQ(journal,
              (QStringList {"Undo prepare", "Undo finish 0", "query prepare", "query execute",
                            "query finish", "Undo destroyed", "Plain prepare", "Plain finish 0",
                            "Plain destroyed"}));
    // The query is neither logged nor signalled.
    EXPECT_EQ(log.filter("Query").size(), 0);

    journal.clear();
    prepares = false;
    queue->submit(new TestCommand(&journal, "Redo", undoing, model));
    ASSERT_TRUE(drain());
    // When its prepare fails, the query stops there: no execute and no finish.
    EXPECT_EQ(journal,
              (QStringList {"Redo prepare", "Redo finish 0", "query prepare", "Redo destroyed"}));
}

TEST_F(NymaskThreadTest, ClosureCompleteOnlyWhenDrainingRunsDry)
{
    // Idle: clearing accepting emits nothing.
    queue->setAccepting(false);
    EXPECT_TRUE(events.isEmpty());
    queue->setAccepting(true);

    // Running dry while accepting: nothing.
    queue->submit(command("A"));
    ASSERT_TRUE(drain());
    EXPECT_FALSE(events.contains("closureComplete"));

    // Draining: once, after the last queued command.
    events.clear();
    engine.holdNext("NyAnalyseImage");
    queue->submit(command("B"));
    ASSERT_TRUE(engine.waitUntilHeld());
    queue->submit(command("C"));
    // Closing while B runs and C waits still lets both finish. closureComplete comes once, after
    // C.
    queue->setAccepting(false);
    engine.release();
    ASSERT_TRUE(drain());
    EXPECT_EQ(events.count("closureComplete"), 1);
    EXPECT_EQ(events.last(), "closureComplete");
    EXPECT_EQ(journal.filter("finish"), (QStringList {"A finish 0", "B finish 0", "C finish 0"}));
}

TEST_F(NymaskThreadTest, CallbackAnswersGoOnUnlessCancelled)
{
    queue->submit(command("A"));
    ASSERT_TRUE(drain());
    // Two progress reports give two answers, both 0, because nothing was cancelled.
    EXPECT_EQ(engine.callbackAnswers(), (std::vector<int> {0, 0}));
}

TEST_F(NymaskThreadTest, DestructionCancelsTheRunningCallAndDestroysEveryCommand)
{
    engine.holdNext("NyAnalyseImage");
    queue->submit(command("Running"));
    ASSERT_TRUE(engine.waitUntilHeld());
    queue->submit(command("Queued"));
    // Destroying the queue while the engine is held makes the callback answer 2, so the held call
    // returns. Both commands are deleted without finish or discard.
    queue.reset();
    EXPECT_EQ(engine.callbackAnswers().back(), 2);
    EXPECT_EQ(journal, (QStringList {"Running prepare", "Running destroyed", "Queued destroyed"}));
    EXPECT_EQ(NymaskThread::instance(), nullptr);
}

TEST_F(NymaskThreadTest, DestructionDestroysACommandWhoseWorkerHasEnded)
{
    queue->submit(command("Done"));
    // The worker ends, but its finish step (queued on the GUI thread) never gets to run.
    for (int waited = 0; !queue->isFinished() && waited < waitMs; ++waited)
        QThread::msleep(1);
    ASSERT_TRUE(queue->isFinished());
    queue.reset();
    EXPECT_EQ(journal, (QStringList {"Done prepare", "Done destroyed"}));
}

TEST_F(NymaskThreadTest, WorkersRunBeneathTheGuiThreadWhileAccepting)
{
    errno = 0;
    // errno is cleared because -1 is a valid priority.
    const int guiNice = getpriority(PRIO_PROCESS, 0);
    int lowNice = -100;
    int drainNice = -100;
    QObject::connect(queue.get(), &NymaskThread::commandFinished, queue.get(),
                     [&](NymaskCommand *c) {
                         auto *test = static_cast<TestCommand *>(c);
                         (test->statusText() == "Low" ? lowNice : drainNice) = test->executeNice;
                     });
    engine.holdNext("NyAnalyseImage");
    queue->submit(command("Low"));
    ASSERT_TRUE(engine.waitUntilHeld());
    queue->submit(command("Drain"));
    queue->setAccepting(false);
    engine.release();
    ASSERT_TRUE(drain());
    // While the queue is accepting, the worker runs 10 nice steps below the GUI thread, capped at
    // 19, the highest nice value. After setAccepting(false), the next worker runs at the GUI
    // thread's own priority.
    EXPECT_EQ(lowNice, std::min(guiNice + 10, 19));
    EXPECT_EQ(drainNice, guiNice);
}

} // namespace
