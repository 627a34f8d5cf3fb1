// Work beside the calling thread: it runs once, its failure reaches join() unchanged, and without
// a thread it runs on the calling thread at join().

#include "engine/classification/BesideTask.h"
#include "platform/ThreadStart.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

namespace {

using classification::BesideTask;

// Sets how many thread starts succeed, and restores -1 (never refuse) when the scope ends. This
// reset also happens when a failed assertion ends the test early.
struct RefusalGuard
{
    explicit RefusalGuard(int startsAllowed) { platform::ThreadStart::refuseAfter(startsAllowed); }
    ~RefusalGuard() { platform::ThreadStart::refuseAfter(-1); }
};

TEST(BesideTask, RunsOnceBesideTheCallerAndJoinRethrowsItsFailure)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> runs {0};
    std::thread::id ranOn;
    BesideTask ok([&] {
        ++runs;
        ranOn = std::this_thread::get_id();
    });
    ok.join();
    EXPECT_EQ(runs.load(), 1);
    // A thread id other than the caller's shows that the work did not run on the calling thread.
    EXPECT_NE(ranOn, caller);

    BesideTask failing([] { throw std::bad_alloc(); });
    EXPECT_THROW(failing.join(), std::bad_alloc) << "the failure keeps its type";
}

TEST(BesideTask, WithoutAThreadTheWorkRunsOnTheCallerAtJoin)
{
    // With zero starts allowed, the task's thread is refused, so the work has to wait for join().
    const RefusalGuard refuse(0);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> runs {0};
    std::thread::id ranOn;
    BesideTask task([&] {
        ++runs;
        ranOn = std::this_thread::get_id();
    });
    EXPECT_EQ(runs.load(), 0) << "nothing runs before join";
    task.join();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(ranOn, caller);
}

TEST(BesideTask, DestructionWithoutJoinWaitsForTheWork)
{
    std::atomic<bool> finished {false};
    {
        // The 20 ms sleep makes a destructor that did not wait leave `finished` false at the
        // check.
        BesideTask task([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished = true;
        });
    }
    EXPECT_TRUE(finished.load());
}

} // namespace
