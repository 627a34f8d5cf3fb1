/*
 * Checks the platform thread helpers on real threads: ids are nonzero and differ per thread,
 * waitForOsThreadExit tells a running thread from an ended one, and a lowered priority carries
 * over to threads started afterwards.
 */
#include "platform/OsThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <sys/resource.h>
#include <thread>

namespace {

int ownNice()
{
    // getpriority can legitimately return -1, so errno is cleared first to tell that apart from an
    // error.
    errno = 0;
    return getpriority(PRIO_PROCESS, 0);
}

TEST(OsThread, EachThreadHasItsOwnId)
{
    platform::OsThreadId other = 0;
    std::thread([&] { other = platform::currentOsThreadId(); }).join();
    EXPECT_NE(other, 0);
    EXPECT_NE(other, platform::currentOsThreadId());
}

TEST(OsThread, WaitForExitSeesARunningThreadAndItsEnd)
{
    std::atomic<bool> stop {false};
    std::atomic<platform::OsThreadId> id {0};
    std::thread worker([&] {
        id = platform::currentOsThreadId();
        while (!stop)
            std::this_thread::yield();
    });
    // Waits until the worker has published its id, so the first wait sees a running thread.
    while (id == 0)
        std::this_thread::yield();
    EXPECT_FALSE(platform::waitForOsThreadExit(id, 5));
    stop = true;
    worker.join();
    EXPECT_TRUE(platform::waitForOsThreadExit(id, 5000));
    // A zero id counts as already ended.
    EXPECT_TRUE(platform::waitForOsThreadExit(0, 0));
}

TEST(OsThread, LoweredPriorityIsInheritedByThreadsStartedAfterwards)
{
    const int creatorNice = ownNice();
    int lowered = -100;
    int inherited = -100;
    std::thread([&] {
        EXPECT_TRUE(platform::lowerCurrentThreadPriority());
        lowered = ownNice();
        std::thread([&] { inherited = ownNice(); }).join();
    }).join();
    // Lowering adds 10 to the nice value, capped at 19, and leaves the creating thread unchanged.
    EXPECT_EQ(lowered, std::min(creatorNice + 10, 19));
    EXPECT_EQ(inherited, lowered);
    EXPECT_EQ(ownNice(), creatorNice);
}

} // namespace
