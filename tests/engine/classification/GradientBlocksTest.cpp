/*
 * Checks that GradientBlocks hands out a region as successive blocks of 64 rows, half-open in
 * rows, with each block spanning the region's full column range. Once the blocks run out, it must
 * keep answering with the empty block. allBlocks drains the blocks through nextGradientBlock and
 * is shared by the tests, so each of them also checks that exhausted state. The progress tests
 * read the fractions that FailingSink records, one report before each block is handed out. The
 * cancel test throws from a report to show that a failed report does not use up the block.
 */
#include "engine/classification/GradientBlocks.h"

#include "engine/classification/GradientFixtures.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using classification::GradientBlocks;
using gradienttest::FailingSink;
using tessel::utility::Index2;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

namespace {

using Corner = std::pair<int, int>;

// Turns an index into a pair so that EXPECT_EQ can compare two corners and print both on failure.
Corner corner(const Index2 &index)
{
    return {index(0), index(1)};
}

// Calls nextGradientBlock until it returns false and keeps every block it gave. The final call
// leaves `block` as the empty block, which the checks below expect to read (0, 0) to (-1, -1) and
// to stay so on one more call.
std::vector<GradientBlocks::Block> allBlocks(GradientBlocks &blocks)
{
    std::vector<GradientBlocks::Block> taken;
    GradientBlocks::Block block;
    while (blocks.nextGradientBlock(block))
        taken.push_back(block);
    // Once exhausted, the answer is the empty block, and it stays so.
    EXPECT_EQ(corner(block.lower), Corner(0, 0));
    EXPECT_EQ(corner(block.upper), Corner(-1, -1));
    EXPECT_FALSE(blocks.nextGradientBlock(block));
    return taken;
}

// One region and the row boundaries its blocks must have. Columns are not split, so every block
// runs from the region's lower column to its upper column.
struct RegionCase
{
    const char *name;
    Index2 lower;
    Index2 upper;
    std::vector<int> blockRows; ///< the first row of every block, then the last block's end row
};
GLIM_CASE_NAME(RegionCase, name);

class GradientBlockRegions : public ::testing::TestWithParam<RegionCase>
{
};

} // namespace

TEST_P(GradientBlockRegions, CutTheRegionIntoHalfOpenBlocksOf64Rows)
{
    const RegionCase &c = GetParam();
    GradientBlocks blocks;
    blocks.reset(Rect(c.lower, c.upper), ProgressScope());
    const std::vector<GradientBlocks::Block> taken = allBlocks(blocks);
    // n blocks have n + 1 boundaries. For "rows 10 to 139" the blocks are rows [10, 74), [74, 138)
    // and [138, 139), so blockRows has four entries.
    ASSERT_EQ(taken.size() + 1, c.blockRows.size());
    for (std::size_t b = 0; b < taken.size(); ++b) {
        EXPECT_EQ(corner(taken[b].lower), Corner(c.blockRows[b], c.lower(1))) << "block " << b;
        EXPECT_EQ(corner(taken[b].upper), Corner(c.blockRows[b + 1], c.upper(1))) << "block " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Heights, GradientBlockRegions,
    ::testing::Values(
        // One row: one empty block, the row is only ever the lower pixel of a 2 x 2 block.
        RegionCase {"rows 0 to 0", Index2(0, 0), Index2(0, 9), {0, 0}},
        RegionCase {"rows 0 to 1", Index2(0, 0), Index2(1, 9), {0, 1}},
        RegionCase {"rows 0 to 63", Index2(0, 0), Index2(63, 9), {0, 63}},
        // The region's last row starts a block of no rows.
        RegionCase {"rows 0 to 64", Index2(0, 0), Index2(64, 9), {0, 64, 64}},
        RegionCase {"rows 0 to 65", Index2(0, 0), Index2(65, 9), {0, 64, 65}},
        RegionCase {"rows 0 to 200", Index2(0, 0), Index2(200, 3), {0, 64, 128, 192, 200}},
        RegionCase {"rows 10 to 139", Index2(10, 7), Index2(139, 20), {10, 74, 138, 139}}));

// Without a reset there is no region, and the very first call already gives the empty block.
TEST(GradientBlocks, AnUnsetRegionHandsOutNothing)
{
    GradientBlocks blocks;
    EXPECT_TRUE(allBlocks(blocks).empty());
}

// The scope maps the share of rows onto 0.2 .. 0.6, with 200 being the upper row minus the lower
// row. So the block starting at row 64 reports 0.2 + 0.4 * 64 / 200 = 0.328, and no report follows
// the last block.
TEST(GradientBlocks, ReportsTheShareOfRowsHandedOutBeforeEachBlock)
{
    FailingSink sink;
    GradientBlocks blocks;
    blocks.reset(Rect(Index2(0, 0), Index2(200, 5)), ProgressScope(&sink, 0.2f, 0.6f));
    EXPECT_EQ(allBlocks(blocks).size(), 4u);
    // Blocks start at rows 0, 64, 128 and 192 of a region whose rows span 200.
    const float expected[] = {0.2f, 0.2f + 0.4f * 64.0f / 200.0f, 0.2f + 0.4f * 128.0f / 200.0f,
                              0.2f + 0.4f * 192.0f / 200.0f};
    ASSERT_EQ(sink.fractions.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(sink.fractions[std::size_t(i)], expected[i]);
}

// Rows 4 to 4 span no rows, so there is no share to divide. The one empty block reports the top of
// the scope, 0.5, rather than its bottom.
TEST(GradientBlocks, ASingleRowRegionReportsDone)
{
    FailingSink sink;
    GradientBlocks blocks;
    blocks.reset(Rect(Index2(4, 0), Index2(4, 5)), ProgressScope(&sink, 0.0f, 0.5f));
    EXPECT_EQ(allBlocks(blocks).size(), 1u);
    ASSERT_EQ(sink.fractions.size(), 1u);
    EXPECT_FLOAT_EQ(sink.fractions[0], 0.5f);
}

TEST(GradientBlocks, ACancelledReportTakesNoBlock)
{
    // The second report is the one made while taking the block that starts at row 64.
    FailingSink sink(2);
    GradientBlocks blocks;
    blocks.reset(Rect(Index2(0, 0), Index2(200, 5)), ProgressScope(&sink, 0.0f, 1.0f));
    GradientBlocks::Block block;
    ASSERT_TRUE(blocks.nextGradientBlock(block));
    EXPECT_THROW(blocks.nextGradientBlock(block), NyExCancel);
    // The block whose report was cancelled is still the next one.
    ASSERT_TRUE(blocks.nextGradientBlock(block));
    EXPECT_EQ(corner(block.lower), Corner(64, 0));
}
