#include "engine/classification/RegionEvaluation.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using tessel::utility::Index2;
using tessel::utility::IntArray;
using tessel::utility::Rect;
using namespace classification;

namespace {

/// A label image over rows/columns 0..n-1 with a two-pixel margin, from rows of digits.
IntArray labelsFrom(const std::vector<std::vector<int>> &rows)
{
    const int h = int(rows.size());
    const int w = int(rows[0].size());
    IntArray labels(blitz::Range(-2, h + 1), blitz::Range(-2, w + 1));
    labels = 7; // junk outside the domain must not matter
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            labels(r, c) = rows[r][c];
    return labels;
}

Rect domainOf(const std::vector<std::vector<int>> &rows)
{
    return Rect(Index2(0, 0), Index2(int(rows.size()) - 1, int(rows[0].size()) - 1));
}

} // namespace

TEST(FillUnlabelled, EdgeNeighboursVoteWithTiesToTheFirstToReachTheCount)
{
    // The centre pixel's edge neighbours in the order up, left, right, down are 3, 5, 5, 3; its
    // diagonals are boundary and do not vote.
    IntArray labels = labelsFrom({{0, 3, 0}, {5, 0, 5}, {0, 3, 0}});
    fillUnlabelled(labels, Rect(Index2(1, 1), Index2(1, 1)), 10);
    EXPECT_EQ(labels(1, 1), 5);
}

TEST(FillUnlabelled, DiagonalsCountOnlyWhenNoEdgeNeighbourIsBoundary)
{
    // Edge neighbours 2, 4, 4, 2 tie at two each; the diagonals bring two more 2s.
    IntArray labels = labelsFrom({{2, 2, 2}, {4, 0, 4}, {2, 2, 2}});
    fillUnlabelled(labels, Rect(Index2(1, 1), Index2(1, 1)), 10);
    EXPECT_EQ(labels(1, 1), 2);

    IntArray beside = labelsFrom({{2, 2, 2}, {0, 0, 4}, {2, 2, 2}});
    fillUnlabelled(beside, Rect(Index2(1, 1), Index2(1, 1)), 10);
    EXPECT_EQ(beside(1, 1), -1);
    EXPECT_EQ(beside(1, 0), -1) << "the boundary neighbour is marked too";
}

TEST(EvaluateRegions, BoundariesJoinRegionsAndComponentsAreRenumbered)
{
    const std::vector<std::vector<int>> rows = {
        {4, 4, 0, 6, 6},
        {4, 4, 0, 6, 6},
        {4, 4, 0, 6, 6},
        {4, 4, 0, 6, 6},
    };
    IntArray labels = labelsFrom(rows);
    const int count = evaluateRegions(labels, domainOf(rows), 7);
    // The boundary column reaches the outside at its top pixel, which turns the whole column into
    // -1 pixels one after the other; the regions then grow into it, and the left one wins every
    // tie.
    EXPECT_EQ(count, 2);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(labels(r, 0), 0);
        EXPECT_EQ(labels(r, 2), 0);
        EXPECT_EQ(labels(r, 3), 1);
    }
    EXPECT_EQ(labels(-1, -1), -1) << "outside the domain ends as -1";
}

TEST(EvaluateRegions, UnassignedPixelsDoNotJoinSeparateRegions)
{
    // Two regions far apart, each beside a wide band of pixels whose labels no neighbour shares
    // (fine noise): the band must not become one region that reaches both.
    const std::vector<std::vector<int>> rows = {
        {1, 1, 11, 12, 13, 14, 15, 16, 2, 2},
        {1, 1, 17, 18, 19, 20, 21, 22, 2, 2},
        {1, 1, 23, 24, 25, 26, 27, 28, 2, 2},
    };
    IntArray labels = labelsFrom(rows);
    const int count = evaluateRegions(labels, domainOf(rows), 29);
    EXPECT_EQ(count, 2);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(labels(r, c), 0) << "(" << r << ", " << c << ")";
        for (int c = 5; c < 10; ++c)
            EXPECT_EQ(labels(r, c), 1) << "(" << r << ", " << c << ")";
    }
}

/// A case of the growth into unassigned pixels: labels before and after, one digit or '-' (for
/// -1) per pixel.
struct GrowthCase
{
    const char *name;
    std::vector<std::string> before;
    std::vector<std::string> after;
};

GLIM_CASE_NAME(GrowthCase, name);

class GrowIntoUnassigned : public ::testing::TestWithParam<GrowthCase>
{
protected:
    static std::vector<std::vector<int>> valuesOf(const std::vector<std::string> &drawing)
    {
        std::vector<std::vector<int>> rows;
        for (const std::string &line : drawing) {
            std::vector<int> row;
            for (char ch : line)
                row.push_back(ch == '-' ? -1 : ch - '0');
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_P(GrowIntoUnassigned, RegionsGrowRingByRingWithTheEdgeNeighboursVote)
{
    const GrowthCase &t = GetParam();
    const std::vector<std::vector<int>> rows = valuesOf(t.before);
    IntArray labels = labelsFrom(rows);
    growIntoUnassigned(labels, domainOf(rows));

    std::vector<std::string> after;
    for (int r = 0; r < int(rows.size()); ++r) {
        std::string line;
        for (int c = 0; c < int(rows[0].size()); ++c)
            line += labels(r, c) == -1 ? '-' : char('0' + labels(r, c));
        after.push_back(line);
    }
    EXPECT_EQ(after, t.after);
    EXPECT_EQ(labels(-1, -1), -2) << "outside the domain ends as -2";
    EXPECT_EQ(labels(int(rows.size()), int(rows[0].size())), -2);
}

INSTANTIATE_TEST_SUITE_P(
    HandMade, GrowIntoUnassigned,
    ::testing::Values(
        // Each pixel of the gap has 1 on its left and 2 on its right: the tie goes to the left,
        // which comes first in the order up, left, right, down.
        GrowthCase {"TiesGoToTheFirstInOrder", {"1-2", "1-2"}, {"112", "112"}},
        // The centre sees 3 first and then 5 twice; the corners tie between 3 and 5 and take 3,
        // which comes first; the bottom middle, in the second ring, sees only 5s.
        GrowthCase {"MajorityBeatsOrder", {"-3-", "5-5", "---"}, {"333", "555", "555"}},
        // Every ring votes among the labels of the rings before it only: the top pixel of the
        // fourth column, in the third ring, sees 1 on its left and 2 on its right and below.
        GrowthCase {"RingByRing", {"1----", "-----", "----2"}, {"11122", "11122", "11222"}},
        // Pixels that no region reaches, and values other than -1, stay.
        GrowthCase {"UnreachedPixelsStay", {"---", "---"}, {"---", "---"}},
        GrowthCase {"OtherValuesStay", {"0-1", "0-1"}, {"011", "011"}}));
TEST(EvaluateRegions, LabelsSharedWithNoNeighbourAreDropped)
{
    const std::vector<std::vector<int>> rows = {
        {1, 1, 1, 1},
        {1, 8, 1, 1},
        {1, 1, 1, 1},
    };
    IntArray labels = labelsFrom(rows);
    const int count = evaluateRegions(labels, domainOf(rows), 9);
    EXPECT_EQ(count, 1) << "the lone 8 becomes boundary and joins its surrounding region";
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(labels(r, c), 0);
}
