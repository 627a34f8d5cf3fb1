#include "platform/OsThread.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

/// How far a low-priority thread's nice value lies above its creator's.
constexpr int lowPriorityNiceStep = 10;
/// The largest nice value (the lowest priority) the system knows.
constexpr int lowestPriorityNice = 19;
/// Pause between two checks for a thread's end.
constexpr auto exitPollInterval = std::chrono::microseconds(50);

bool threadExists(OsThreadId thread)
{
    // Signal 0 only checks: ESRCH once the thread has been released.
    return syscall(SYS_tgkill, getpid(), pid_t(thread), 0) == 0 || errno != ESRCH;
}

int niceOf(OsThreadId thread, bool *ok)
{
    errno = 0;
    const int value = getpriority(PRIO_PROCESS, id_t(thread));
    *ok = errno == 0;
    return value;
}

} // namespace

OsThreadId currentOsThreadId()
{
    return OsThreadId(syscall(SYS_gettid));
}

bool lowerCurrentThreadPriority()
{
    const OsThreadId self = currentOsThreadId();
    bool ok = false;
    const int nice = niceOf(self, &ok);
    if (!ok)
        return false;
    const int lowered = nice + lowPriorityNiceStep > lowestPriorityNice
        ? lowestPriorityNice
        : nice + lowPriorityNiceStep;
    return setpriority(PRIO_PROCESS, id_t(self), lowered) == 0;
}

bool raiseThreadPriority(OsThreadId thread)
{
    if (thread == 0)
        return false;
    bool ok = false;
    const int callerNice = niceOf(currentOsThreadId(), &ok);
    if (!ok)
        return false;
    return setpriority(PRIO_PROCESS, id_t(thread), callerNice) == 0;
}

bool waitForOsThreadExit(OsThreadId thread, int timeoutMs)
{
    if (thread == 0)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (threadExists(thread)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(exitPollInterval);
    }
    return true;
}

} // namespace platform
