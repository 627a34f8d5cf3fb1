/*
 * Answers the hardware thread count, or a positive override stored atomically for tests.
 */
#include "platform/ProcessorCount.h"

#include <atomic>
#include <thread>

namespace platform {

namespace {
std::atomic<int> forcedCount{0};
}

int ProcessorCount::get()
{
    const int forced = forcedCount.load(std::memory_order_acquire);
    if (forced > 0)
        return forced;
    const unsigned int reported = std::thread::hardware_concurrency();
    // hardware_concurrency gives 0 when unknown; reading that as 1 leaves pools at least one
    // worker.
    return reported == 0 ? 1 : int(reported);
}

void ProcessorCount::setOverride(int count)
{
    forcedCount.store(count > 0 ? count : 0, std::memory_order_release);
}

} // namespace platform
