// The majority vote of the partition application on hand-made region and label images.

#include "engine/interface/RegionVote.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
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

void PrintTo(const VoteCase &c, std::ostream *os)
{
    *os << c.name;
}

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

} // namespace
