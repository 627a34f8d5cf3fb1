#pragma once

#include <cstdint>

namespace platform {

/// Monotonic high-resolution clock, the stand-in for a performance counter and its frequency.
///
/// Any thread may call. Tests replace the tick source with setSource() to drive time by hand;
/// production code never calls setSource().
class PerformanceClock
{
public:
    using Ticks = std::int64_t;
    using Source = Ticks (*)();

    /// Current ticks from the active source (monotonic unless a test source says otherwise).
    static Ticks now();
    /// Ticks per second: 1,000,000,000 (nanoseconds) for every source.
    static constexpr Ticks frequency() { return 1000000000; }
    /// Seconds between two tick values.
    static double seconds(Ticks from, Ticks to) { return double(to - from) / double(frequency()); }

    /// Replaces the tick source; null restores the steady system clock.
    static void setSource(Source source);
};

} // namespace platform
