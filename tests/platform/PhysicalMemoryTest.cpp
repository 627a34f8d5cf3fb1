/*
 * Checks that setOverride makes bytes() report the forced size (3 GiB here) and that an override
 * of zero brings back the machine's own size.
 */
#include "platform/PhysicalMemory.h"

#include <gtest/gtest.h>

#include <cstddef>

TEST(PhysicalMemory, OverrideForcesTheSizeAndZeroRemovesIt)
{
    const std::size_t natural = platform::PhysicalMemory::bytes();
    EXPECT_GT(natural, std::size_t(0)) << "every machine that runs the tests tells its memory";
    const std::size_t forced = std::size_t(3) * 1024 * 1024 * 1024;
    platform::PhysicalMemory::setOverride(forced);
    EXPECT_EQ(platform::PhysicalMemory::bytes(), forced);
    platform::PhysicalMemory::setOverride(0);
    EXPECT_EQ(platform::PhysicalMemory::bytes(), natural);
}
