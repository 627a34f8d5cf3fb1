/*
 * Reads ticks through an atomic function pointer, so a test can swap the source while other
 * threads read it; the default counts nanoseconds of the steady clock.
 */
#include "platform/PerformanceClock.h"

#include <atomic>
#include <chrono>

namespace platform {

namespace {

PerformanceClock::Ticks steadyTicks()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

std::atomic<PerformanceClock::Source> activeSource{&steadyTicks};

} // namespace

PerformanceClock::Ticks PerformanceClock::now()
{
    return activeSource.load(std::memory_order_acquire)();
}

void PerformanceClock::setSource(Source source)
{
    activeSource.store(source ? source : &steadyTicks, std::memory_order_release);
}

} // namespace platform
