/*
 * Checks that tests can replace ProcessorCount and PerformanceClock: an override of zero or a null
 * source restores the real value.
 */
#include "platform/PerformanceClock.h"
#include "platform/ProcessorCount.h"

#include <gtest/gtest.h>

namespace {

// Installed with setSource, so that now() returns exactly 42.
platform::PerformanceClock::Ticks fixedTicks()
{
    return 42;
}

} // namespace

TEST(ProcessorCount, OverrideForcesTheCountAndZeroRemovesIt)
{
    const int natural = platform::ProcessorCount::get();
    EXPECT_GE(natural, 1);
    platform::ProcessorCount::setOverride(3);
    EXPECT_EQ(platform::ProcessorCount::get(), 3);
    platform::ProcessorCount::setOverride(0);
    EXPECT_EQ(platform::ProcessorCount::get(), natural);
}

TEST(PerformanceClock, IsMonotonicAndReplaceable)
{
    const auto a = platform::PerformanceClock::now();
    const auto b = platform::PerformanceClock::now();
    EXPECT_LE(a, b);
    platform::PerformanceClock::setSource(&fixedTicks);
    EXPECT_EQ(platform::PerformanceClock::now(), 42);
    platform::PerformanceClock::setSource(nullptr);
    // The check relies on the real clock reading more than 42 ticks.
    EXPECT_GT(platform::PerformanceClock::now(), 42);
    EXPECT_DOUBLE_EQ(platform::PerformanceClock::seconds(0, 250000000), 0.25);
}
