// The majority vote of the partition application on hand-made region and label images.

#include "engine/interface/RegionVote.h"
#include "platform/ProcessorCount.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using tessel::utility::IntArray;

/// A rows x columns image from its values in raster order.
IntArray image(int rows, int columns, const std::vector<int> &values)
{
    IntArray a(rows, columns);
    int i = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            a(r, c) = values[std::size_t(i++)];
    return a;
}

std::vector<int> valuesOf(const IntArray &a)
{
    return std::vector<int>(a.begin(), a.end());
}

struct VoteCase
{
    const char *name;
    std::vector<int> regions;
    int regionCount;
    std::vector<int> levels;
    std::vector<int> expected;
};

GLIM_CASE_NAME(VoteCase, name);

class RegionVote : public ::testing::TestWithParam<VoteCase>
{
};

TEST_P(RegionVote, EveryRegionTakesItsMajorityLabel)
{
    const VoteCase &v = GetParam();
    const IntArray regions = image(2, 4, v.regions);
    IntArray levels = image(2, 4, v.levels);
    classification::voteRegionMajorities(regions, v.regionCount, levels,
                                         tessel::utility::ProgressScope());
    EXPECT_EQ(valuesOf(levels), v.expected);
}

constexpr int huge = INT_MAX - 1;

INSTANTIATE_TEST_SUITE_P(
    HandMade, RegionVote,
    ::testing::Values(
        // Region 0 sees 3, 5, 5, 3: label 5 is the first to reach a count of 2, and the second 3
        // only equals it. Region 1 sees 7 three times.
        VoteCase {"TieGoesToTheFirstToReachTheCount",
                  {0, 0, 0, 0, 1, 1, 1, 1},
                  2,
                  {3, 5, 5, 3, 7, 2, 7, 7},
                  {5, 5, 5, 5, 7, 7, 7, 7}},
        // Labels the partition did not know (-1) take no part; a region of nothing else keeps them.
        VoteCase {"UnknownLabelsTakeNoPart",
                  {0, 0, 0, 0, 1, 1, 1, 1},
                  2,
                  {-1, -1, -1, 4, -1, -1, -1, -1},
                  {4, 4, 4, 4, -1, -1, -1, -1}},
        // Pixels outside every region keep their own label.
        VoteCase {"PixelsOutsideTheRegionsKeepTheirLabel",
                  {0, 0, -1, -1, 0, 0, 1, -2},
                  2,
                  {1, 2, 3, 4, 2, 9, 6, 8},
                  {2, 2, 3, 4, 2, 2, 6, 8}},
        // The labels of a long session run high; the vote's work does not follow their values.
        VoteCase {"HighLabelValues",
                  {0, 0, 0, 1, 1, 1, 1, 1},
                  2,
                  {huge, huge - 1, huge, 0, huge, 0, 0, huge},
                  {huge, huge, huge, 0, 0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<VoteCase> &info) { return info.param.name; });

/// The vote as one pass in raster order does it, region by region with a map of counts.
std::vector<int> votedInOnePass(const IntArray &regions, int regionCount, const IntArray &levels)
{
    std::vector<std::map<int, int>> counts(static_cast<std::size_t>(regionCount));
    std::vector<int> best(static_cast<std::size_t>(regionCount), -1);
    std::vector<int> bestCount(static_cast<std::size_t>(regionCount), 0);
    for (int r = 0; r < regions.extent(0); ++r)
        for (int c = 0; c < regions.extent(1); ++c) {
            const int region = regions(r, c);
            if (region < 0 || region >= regionCount || levels(r, c) < 0)
                continue;
            const int count = ++counts[std::size_t(region)][levels(r, c)];
            if (count > bestCount[std::size_t(region)]) {
                bestCount[std::size_t(region)] = count;
                best[std::size_t(region)] = levels(r, c);
            }
        }
    std::vector<int> voted;
    for (int r = 0; r < regions.extent(0); ++r)
        for (int c = 0; c < regions.extent(1); ++c) {
            const int region = regions(r, c);
            const bool known
                = region >= 0 && region < regionCount && best[std::size_t(region)] >= 0;
            voted.push_back(known ? best[std::size_t(region)] : levels(r, c));
        }
    return voted;
}

struct TallCase
{
    const char *name;
    int rows;
    int columns;
    int regionCount; ///< few regions span many bands; many leave room for only one band
    int labelCount; ///< two labels tie often, so the order of the bands decides
};
GLIM_CASE_NAME(TallCase, name);

class RegionVoteTall : public ::testing::TestWithParam<TallCase>
{
};

// Tall images count and sort in bands of rows on the worker pool; the majorities, ties included,
// must come out as one pass in raster order gives them, for any number of threads.
TEST_P(RegionVoteTall, VotesAsOnePassInRasterOrder)
{
    const TallCase &t = GetParam();
    IntArray regions(t.rows, t.columns);
    IntArray levels(t.rows, t.columns);
    std::uint32_t state = 2024;
    const auto next = [&state](int n) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 16) % std::uint32_t(n));
    };
    for (int r = 0; r < t.rows; ++r)
        for (int c = 0; c < t.columns; ++c) {
            regions(r, c) = next(t.regionCount + 1) - 1; // -1 now and then: outside every region
            levels(r, c) = next(t.labelCount + 1) - 1; // -1 now and then: unknown to the partition
        }
    const std::vector<int> expected = votedInOnePass(regions, t.regionCount, levels);

    for (const int threads : {1, 3, 8}) {
        platform::ProcessorCount::setOverride(threads);
        IntArray voted = levels.copy();
        classification::voteRegionMajorities(regions, t.regionCount, voted,
                                             tessel::utility::ProgressScope());
        platform::ProcessorCount::setOverride(0);
        EXPECT_EQ(valuesOf(voted), expected) << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(Bands, RegionVoteTall,
                         ::testing::Values(TallCase {"FewRegionsManyBands", 700, 9, 3, 2},
                                           TallCase {"ShortLastBand", 333, 7, 5, 3},
                                           TallCase {"ManyRegionsOneBand", 200, 10, 1000, 2},
                                           TallCase {"SomeRegionsSomeBands", 400, 12, 150, 4}),
                         [](const ::testing::TestParamInfo<TallCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
