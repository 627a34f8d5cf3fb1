#include "engine/classification/RegionEvaluation.h"

#include <gtest/gtest.h>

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
    // -1 pixels one after the other: a region of its own between the two.
    EXPECT_EQ(count, 3);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(labels(r, 0), 0);
        EXPECT_EQ(labels(r, 1), 0);
        EXPECT_EQ(labels(r, 2), 1);
        EXPECT_EQ(labels(r, 4), 2);
    }
    EXPECT_EQ(labels(-1, -1), -1) << "outside the domain ends as -1";
}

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
