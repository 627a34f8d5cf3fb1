#include "compose/processors/AbortableThread.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <memory>

namespace {

/// Generous bound for an abort to travel down a chain of polling waits (each poll is 100 ms);
/// loose so that a loaded machine does not fail it.
constexpr qint64 kAbortBoundMs = 1000;
/// How long the test threads run when nobody aborts them.
constexpr int kSafetyStopMs = 20000;

QElapsedTimer &testClock()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

/// Runs until aborted (or for `runMs` when that is set), noting when it saw the abort.
class Spinner : public tessel::AbortableThread
{
public:
    explicit Spinner(int runMs = kSafetyStopMs) : runMs_(runMs) { }
    ~Spinner() override
    {
        abort();
        wait();
    }

    std::atomic<qint64> sawAbortAt {-1};
    bool aborted() const { return isAborted(); }
    void clear() { clearAbort(); }

protected:
    void run() override
    {
        QElapsedTimer running;
        running.start();
        while (running.elapsed() < runMs_) {
            if (isAborted()) {
                sawAbortAt.store(testClock().elapsed());
                return;
            }
            msleep(1);
        }
    }

private:
    const int runMs_;
};

/// Starts `nested` and waits for it with waitWithAbort, noting when the wait returned and
/// whether the nested thread had finished by then.
class Waiter : public tessel::AbortableThread
{
public:
    explicit Waiter(tessel::AbortableThread *nested) : nested_(nested) { }
    ~Waiter() override
    {
        abort();
        wait();
    }

    std::atomic<bool> nestedFinishedOnReturn {false};

protected:
    void run() override
    {
        nested_->start();
        tessel::waitWithAbort(this, nested_);
        nestedFinishedOnReturn.store(nested_->isFinished());
    }

private:
    tessel::AbortableThread *nested_;
};

TEST(WaitWithAbort, AbortReachesTheNestedThreadWithinAPoll)
{
    testClock();
    Spinner nested;
    Waiter waiter(&nested);
    waiter.start();
    QThread::msleep(250); // past the first poll, inside the polling loop
    const qint64 abortedAt = testClock().elapsed();
    waiter.abort();
    ASSERT_TRUE(waiter.wait(10000));

    EXPECT_TRUE(waiter.nestedFinishedOnReturn.load());
    EXPECT_TRUE(nested.aborted());
    ASSERT_GE(nested.sawAbortAt.load(), abortedAt);
    EXPECT_LT(nested.sawAbortAt.load() - abortedAt, kAbortBoundMs);
}

TEST(WaitWithAbort, AbortTravelsDownAChain)
{
    testClock();
    Spinner innermost;
    Waiter middle(&innermost);
    Waiter outer(&middle);
    outer.start();
    QThread::msleep(250);
    const qint64 abortedAt = testClock().elapsed();
    outer.abort();
    ASSERT_TRUE(outer.wait(10000));

    EXPECT_TRUE(outer.nestedFinishedOnReturn.load());
    EXPECT_TRUE(middle.nestedFinishedOnReturn.load());
    ASSERT_GE(innermost.sawAbortAt.load(), abortedAt);
    EXPECT_LT(innermost.sawAbortAt.load() - abortedAt, kAbortBoundMs);
}

TEST(WaitWithAbort, WithoutAbortWaitsForTheNestedThreadToFinish)
{
    // Ends by itself after a few polls; nobody aborts it.
    for (int runMs : {0, 30, 350}) {
        Spinner nested(runMs);
        Waiter waiter(&nested);
        waiter.start();
        ASSERT_TRUE(waiter.wait(10000)) << runMs;
        EXPECT_TRUE(waiter.nestedFinishedOnReturn.load()) << runMs;
        EXPECT_FALSE(nested.aborted()) << runMs;
        EXPECT_EQ(nested.sawAbortAt.load(), -1) << runMs;
    }
}

TEST(WaitWithAbort, MissingOrIdleNestedThreadReturnsAtOnce)
{
    Spinner waiting(0);
    tessel::waitWithAbort(&waiting, nullptr);
    Spinner idle;
    tessel::waitWithAbort(&waiting, &idle);
    EXPECT_FALSE(idle.isRunning());

    Spinner alone(30);
    alone.start();
    tessel::waitWithAbort(nullptr, &alone);
    EXPECT_TRUE(alone.isFinished());
}

TEST(AbortableThread, AbortIsOneWayUntilCleared)
{
    Spinner thread;
    EXPECT_FALSE(thread.aborted());
    thread.abort();
    EXPECT_TRUE(thread.aborted());
    thread.abort();
    EXPECT_TRUE(thread.aborted());
    thread.clear();
    EXPECT_FALSE(thread.aborted());
}

} // namespace
