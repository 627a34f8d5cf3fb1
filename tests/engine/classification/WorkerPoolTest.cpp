/*
 * Tests classification::WorkerPool with one and with eight threads, feeding it dispenser functors
 * that fill an item and return false when none are left. The tests cover that each dispensed item
 * reaches the body exactly once and that per-worker indices stay in range. A NyExCancel thrown by
 * a worker or by the dispenser ends the run as that exception, while any other exception ends it
 * as a fixed C-string message. Refused thread starts either fail the run with std::system_error or
 * are absorbed when the pool is built with StartFailure::CallerWorks.
 */
#include "engine/classification/WorkerPool.h"
#include "engine/interface/NyExCancel.h"
#include "platform/ThreadStart.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Hands out items count-1 down to 0, as the pooled stages do.
struct CountDown
{
    int next;
    // Returns false once next drops below zero, so CountDown {n} yields n + 1 items: n first and 0
    // last.
    bool operator()(int &item)
    {
        if (next < 0)
            return false;
        item = next--;
        return true;
    }
};

} // namespace

class WorkerPoolThreads : public ::testing::TestWithParam<int>
{
};

TEST_P(WorkerPoolThreads, EveryItemRunsOnce)
{
    classification::WorkerPool pool(GetParam());
    std::vector<int> hits(1000, 0);
    pool.run<int>(CountDown {999}, [&](int item) { hits[item] += 1; });
    for (int h : hits)
        EXPECT_EQ(h, 1);
}

TEST_P(WorkerPoolThreads, PerWorkerScratchIsNeverShared)
{
    // Each worker adds into its own slot without a lock; the slots only add up to the total when
    // no slot ever serves two workers at once.
    classification::WorkerPool pool(GetParam());
    // One slot per worker index, so every index handed to the body must lie in [0, threadCount()).
    std::vector<long> sums(std::size_t(pool.threadCount()), 0);
    std::vector<int> owner(1000, -1);
    pool.runPerWorker<int>(CountDown {999}, [&](int item, int worker) {
        ASSERT_GE(worker, 0);
        ASSERT_LT(worker, pool.threadCount());
        owner[std::size_t(item)] = worker;
        for (int i = 0; i <= item; ++i)
            sums[std::size_t(worker)] += 1;
    });
    long total = 0;
    for (long sum : sums)
        total += sum;
    // Item k adds k + 1, so items 0 to 999 add up to 1000 * 1001 / 2 = 500500.
    EXPECT_EQ(total, 1000L * 1001L / 2);
    for (int worker : owner)
        EXPECT_NE(worker, -1);
}

TEST_P(WorkerPoolThreads, CancelInAWorkerStopsDispensingAndRethrowsAfterJoin)
{
    classification::WorkerPool pool(GetParam());
    std::atomic<int> done {0};
    // The first item cancels; the others are slow enough that most are never handed out.
    EXPECT_THROW(pool.run<int>(CountDown {999},
                               [&](int item) {
                                   if (item == 999)
                                       throw NyExCancel();
                                   std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                   ++done;
                               }),
                 NyExCancel);
    // Item 999 is dispensed first and cancels; the bound of 500 leaves room for items that other
    // workers already held.
    EXPECT_LT(done.load(), 500);
}

TEST_P(WorkerPoolThreads, FailureBecomesTheWorkerMessage)
{
    classification::WorkerPool pool(GetParam());
    try {
        pool.run<int>(CountDown {99}, [](int item) {
            if (item == 50)
                throw std::runtime_error("boom");
        });
        FAIL() << "no exception";
    } catch (const char *message) {
        // A non-cancel exception does not arrive as the original std::runtime_error; it arrives as
        // this const char * text.
        EXPECT_STREQ(message, "Unhandled exception in worker thread.");
    }
}

TEST_P(WorkerPoolThreads, CancelFromTheDispenserIsHonoured)
{
    classification::WorkerPool pool(GetParam());
    int taken = 0;
    auto take = [&](int &item) {
        // The tenth call throws before storing an item, and taken staying at 10 shows that the
        // dispenser is not called again after the throw.
        if (++taken == 10)
            throw NyExCancel();
        item = taken;
        return taken < 100;
    };
    EXPECT_THROW(pool.run<int>(take, [](int) {}), NyExCancel);
    EXPECT_EQ(taken, 10);
}

TEST(WorkerPoolStart, ARefusedThreadFailsTheRunUnlessTheCallerWorks)
{
    for (const int startsAllowed : {0, 1, 3}) {
        SCOPED_TRACE(startsAllowed);
        std::vector<int> hits(200, 0);
        classification::WorkerPool callerWorks(
            4, classification::WorkerPool::StartFailure::CallerWorks);
        // Each run is bracketed by refuseAfter(startsAllowed) and refuseAfter(-1), so the refusal
        // is confined to that run; 0 refuses even the first start.
        platform::ThreadStart::refuseAfter(startsAllowed);
        EXPECT_NO_THROW(callerWorks.runPerWorker<int>(CountDown {199}, [&](int item, int worker) {
            EXPECT_LT(worker, 4);
            hits[std::size_t(item)] += 1;
        }));
        platform::ThreadStart::refuseAfter(-1);
        for (int h : hits)
            EXPECT_EQ(h, 1);

        classification::WorkerPool fails(4);
        platform::ThreadStart::refuseAfter(startsAllowed);
        EXPECT_THROW(fails.run<int>(CountDown {199}, [](int) {}), std::system_error);
        platform::ThreadStart::refuseAfter(-1);
    }
}

// Every TEST_P above runs once with 1 thread and once with 8.
INSTANTIATE_TEST_SUITE_P(OneAndMany, WorkerPoolThreads, ::testing::Values(1, 8));
