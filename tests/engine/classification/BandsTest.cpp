// Bands of indices on the worker pool: every index worked once, the bands handed out in order,
// and the work done even when the system refuses a worker thread.

#include "engine/classification/Bands.h"
#include "platform/ProcessorCount.h"
#include "platform/ThreadStart.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

namespace {

struct BandsCase
{
    int threads;
    int startsAllowed; ///< starts before the system refuses one; -1 never refuses
    int first;
    int last;
    int bandSize;
};

void PrintTo(const BandsCase &c, std::ostream *os)
{
    *os << c.threads << " threads, " << c.startsAllowed << " starts allowed, " << c.first << " .. "
        << c.last << " in bands of " << c.bandSize;
}

class BandsRun : public ::testing::TestWithParam<BandsCase>
{
protected:
    void TearDown() override
    {
        platform::ThreadStart::refuseAfter(-1);
        platform::ProcessorCount::setOverride(0);
    }
};

TEST_P(BandsRun, EveryIndexIsWorkedOnceAndTheBandsAreHandedOutInOrder)
{
    const BandsCase &t = GetParam();
    platform::ProcessorCount::setOverride(t.threads);
    platform::ThreadStart::refuseAfter(t.startsAllowed);

    const int count = t.last >= t.first ? t.last - t.first + 1 : 0;
    std::vector<int> visits(std::size_t(count), 0);
    std::vector<std::pair<int, int>> handedOut;
    classification::runInBands(
        t.first, t.last, t.bandSize,
        [&](int begin, int end) { handedOut.emplace_back(begin, end); },
        [&](int begin, int end) {
            for (int i = begin; i < end; ++i)
                ++visits[std::size_t(i - t.first)];
        });

    EXPECT_EQ(visits, std::vector<int>(std::size_t(count), 1));
    int expectedBegin = t.first;
    for (const auto &[begin, end] : handedOut) {
        EXPECT_EQ(begin, expectedBegin);
        EXPECT_EQ(end, std::min(begin + t.bandSize, t.last + 1));
        expectedBegin = end;
    }
    EXPECT_EQ(expectedBegin, count > 0 ? t.last + 1 : t.first);
}

INSTANTIATE_TEST_SUITE_P(Table, BandsRun,
                         ::testing::Values(BandsCase {1, -1, 0, 99, 16},
                                           BandsCase {8, -1, -5, 200, 7},
                                           BandsCase {8, -1, 0, 0, 64}, BandsCase {3, -1, 5, 4, 8},
                                           // The calling thread works in place of the refused
                                           // worker: alone, or beside the two that started.
                                           BandsCase {8, 0, 0, 99, 10},
                                           BandsCase {8, 2, 0, 99, 10}));

} // namespace
