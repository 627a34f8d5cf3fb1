/*
 * Exercises three polyline steps: the seven smoothContours variants that turn traced corner lists
 * into float polylines, thinPolyline, which keeps points by their distance from a chord, and
 * roundCorners, which replaces each vertex with two points on its legs. Each variant appends one
 * polyline per contour whose two labels are both non-negative. smoothContours chooses the variant
 * from a midPoints value. Open corner lists keep both end points, while closed ones, whose first
 * corner equals the last, end on a repeat of their first output point. Two seeded random tests
 * check the thinning and rounding rules over many inputs.
 */
#include "engine/classification/OutlineSmoothing.h"

#include "engine/classification/LabelMaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace {

using classification::ContourRecord;
using classification::Corner;
using classification::FloatPoint;
using classification::FloatPolyline;

using Variant = void (*)(const std::vector<ContourRecord> &, std::vector<FloatPolyline> &);
// variants[v] is smoothContours(v + 1), so index 6 is the variant used for any midPoints outside 0
// to 5.
const Variant variants[] = {
    classification::smoothContours1, classification::smoothContours2,
    classification::smoothContours3, classification::smoothContours4,
    classification::smoothContours5, classification::smoothContours6,
    classification::smoothContours7,
};

// Labels 1 and 2 make the record a boundary between two regions, so exactly one polyline is
// expected. front() is read only when something came back.
FloatPolyline smoothOne(Variant variant, std::vector<Corner> corners)
{
    std::vector<FloatPolyline> out;
    variant({ContourRecord {1, 2, std::move(corners)}}, out);
    EXPECT_EQ(out.size(), 1u);
    return out.empty() ? FloatPolyline() : out.front();
}

// The size ASSERT returns from this helper only; the calling test goes on.
void expectNear(const FloatPolyline &actual, const FloatPolyline &expected, float tolerance = 1e-5f)
{
    ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].row, expected[i].row, tolerance) << "point " << i;
        EXPECT_NEAR(actual[i].col, expected[i].col, tolerance) << "point " << i;
    }
}

// --- smoothing ---------------------------------------------------------------------------------

TEST(Smoothing, OpenTwoCornerListKeepsItsEndsInEveryVariant)
{
    const std::vector<Corner> corners {{0, 0}, {0, 4}};
    // Variant 1 adds the segment mid-point, 2 the two third points and 3 the two quarter points.
    // Variants 4 to 7 keep only the two ends.
    const FloatPolyline expected[] = {
        {{0, 0}, {0, 2}, {0, 4}},
        {{0, 0}, {0, 4.0f / 3}, {0, 8.0f / 3}, {0, 4}},
        {{0, 0}, {0, 1}, {0, 3}, {0, 4}},
        {{0, 0}, {0, 4}},
        {{0, 0}, {0, 4}},
        {{0, 0}, {0, 4}},
        {{0, 0}, {0, 4}},
    };
    for (int v = 0; v < 7; ++v) {
        SCOPED_TRACE("variant " + std::to_string(v + 1));
        expectNear(smoothOne(variants[v], corners), expected[v]);
    }
}

TEST(Smoothing, DefaultVariantOnAnOpenCorner)
{
    // Variant 6 moves an interior corner to (previous + 4 × corner + next) / 6. Here the row is (0
    // + 0 + 3) / 6 = 0.5 and the column is (0 + 12 + 3) / 6 = 2.5.
    expectNear(smoothOne(classification::smoothContours6, {{0, 0}, {0, 3}, {3, 3}}),
               {{0, 0}, {0.5f, 2.5f}, {3, 3}});
}

TEST(Smoothing, DefaultVariantOnATracedSquare)
{
    // The trace of a 2 x 2 pixel square: round the loop and one corner on.
    const std::vector<Corner> corners {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3},
                                       {2, 3}, {1, 3}, {1, 2}, {1, 1}, {2, 1}};
    // The list is open, from (1,1) to (2,1), so both ends stay. The start corner appears again at
    // index 8, where it is interior and becomes ((1,2) + 4(1,1) + (2,1)) / 6 = (7/6, 7/6).
    // Likewise (3,1) becomes ((2,1) + 4(3,1) + (3,2)) / 6 = (17/6, 7/6).
    expectNear(smoothOne(classification::smoothContours6, corners),
               {{1, 1},
                {2, 1},
                {17.0f / 6, 7.0f / 6},
                {3, 2},
                {17.0f / 6, 17.0f / 6},
                {2, 3},
                {7.0f / 6, 17.0f / 6},
                {1, 2},
                {7.0f / 6, 7.0f / 6},
                {2, 1}});
}

TEST(Smoothing, ClosedListsRepeatTheirFirstPoint)
{
    const std::vector<Corner> triangle {{0, 0}, {0, 2}, {2, 2}, {0, 0}};
    struct Case
    {
        Variant variant;
        FloatPolyline expected;
    };
    // On the closed triangle, variant 1 gives the segment mid-points, variant 2 two third points
    // per segment and variant 7 the corners themselves. Variant 6 smooths the closing corner too:
    // (0,0), between (2,2) and (0,2), becomes (2/6, 4/6).
    const Case cases[] = {
        {classification::smoothContours1, {{0, 1}, {1, 2}, {1, 1}, {0, 1}}},
        {classification::smoothContours2,
         {{0, 2.0f / 3},
          {0, 4.0f / 3},
          {2.0f / 3, 2},
          {4.0f / 3, 2},
          {4.0f / 3, 4.0f / 3},
          {2.0f / 3, 2.0f / 3},
          {0, 2.0f / 3}}},
        // Interior corners 1 and 2, then the closing corner (p1 + p2 + 2 p0) / 4.
        {classification::smoothContours4, {{0.5f, 1.5f}, {1, 1.5f}, {0.5f, 1}, {0.5f, 1.5f}}},
        {classification::smoothContours6,
         {{2.0f / 6, 10.0f / 6},
          {8.0f / 6, 10.0f / 6},
          {2.0f / 6, 4.0f / 6},
          {2.0f / 6, 10.0f / 6}}},
        {classification::smoothContours7, {{0, 0}, {0, 2}, {2, 2}, {0, 0}}},
    };
    for (const Case &c : cases)
        expectNear(smoothOne(c.variant, triangle), c.expected);
}

TEST(Smoothing, PointCountsAndEndsFollowTheVariant)
{
    // Open lists: p0 + points + p(n-1); closed ones: points + the first again.
    const std::vector<Corner> open {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}};
    const std::vector<Corner> closed {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const std::size_t n = 5;
    // With n = 5, variant 1 gives n - 1 mid-points plus two ends, and variants 2 and 3 give two
    // points per segment plus two ends. The rest give one point per corner. A closed list has one
    // end fewer, hence 2n - 1 for variants 2 and 3.
    const std::size_t openCounts[] = {n + 1, 2 * n, 2 * n, n, n, n, n};
    const std::size_t closedCounts[] = {n, 2 * n - 1, 2 * n - 1, n, n, n, n};
    for (int v = 0; v < 7; ++v) {
        SCOPED_TRACE("variant " + std::to_string(v + 1));
        const FloatPolyline o = smoothOne(variants[v], open);
        ASSERT_EQ(o.size(), openCounts[v]);
        EXPECT_EQ(o.front(), (FloatPoint {0, 0}));
        EXPECT_EQ(o.back(), (FloatPoint {2, 2}));
        const FloatPolyline c = smoothOne(variants[v], closed);
        ASSERT_EQ(c.size(), closedCounts[v]);
        EXPECT_EQ(c.front(), c.back());
    }
}

TEST(Smoothing, OnlyBoundariesBetweenTwoRegionsGivePolylines)
{
    // Records with -1 on either side are skipped, while label 0 counts as a region.
    const std::vector<ContourRecord> records {
        {0, -1, {{0, 0}, {0, 1}}},
        {3, 4, {{5, 5}, {6, 5}}},
        {-1, 2, {{1, 1}, {1, 2}}},
        {0, 1, {{7, 7}, {7, 8}}},
    };
    for (const Variant variant : variants) {
        // The seed stays at index 0, so the two kept records land at 1 and 2 in input order.
        std::vector<FloatPolyline> out {FloatPolyline {{9, 9}}};
        variant(records, out);
        ASSERT_EQ(out.size(), 3u) << "appends to what is there";
        EXPECT_EQ(out[1].front(), (FloatPoint {5, 5}));
        EXPECT_EQ(out[2].front(), (FloatPoint {7, 7}));
    }
}

TEST(Smoothing, MidPointValueSelectsTheVariant)
{
    const std::vector<ContourRecord> records {{1, 2, {{0, 0}, {0, 3}, {3, 3}}}};
    for (int midPoints = -3; midPoints <= 12; ++midPoints) {
        SCOPED_TRACE(midPoints);
        // midPoints 0 to 5 select the variant of that index; negative values and values above 5
        // select index 6.
        const int variant = (midPoints >= 0 && midPoints <= 5) ? midPoints : 6;
        std::vector<FloatPolyline> selected, direct;
        classification::smoothContours(midPoints, records, selected);
        variants[variant](records, direct);
        EXPECT_EQ(selected, direct);
    }
}

TEST(Smoothing, ListsShorterThanTwoCornersAreCopied)
{
    // A single corner is copied as it is, and an empty list still yields one, empty, polyline.
    EXPECT_EQ(smoothOne(classification::smoothContours4, {{3, 4}}), (FloatPolyline {{3, 4}}));
    EXPECT_TRUE(smoothOne(classification::smoothContours1, {}).empty());
}

// --- thinning ----------------------------------------------------------------------------------

TEST(Thinning, KeepsPointsFartherThanTheToleranceFromTheChord)
{
    struct Case
    {
        float offset;
        float tolerance;
        bool kept;
    };
    // The chord lies along row 0, so the offset is the middle point's distance from it. The point
    // stays only when that distance is strictly above the tolerance: 0 at tolerance 0 goes, 0.01
    // stays. A negative offset counts by its size.
    const Case cases[] = {{0.7f, 0.6f, true},
                          {0.5f, 0.6f, false},
                          {0.0f, 0.0f, false},
                          {0.01f, 0.0f, true},
                          {-0.7f, 0.6f, true}};
    for (const Case &c : cases) {
        FloatPolyline line {{0, 0}, {c.offset, 5}, {0, 10}};
        classification::thinPolyline(line, c.tolerance);
        EXPECT_EQ(line.size(), c.kept ? 3u : 2u) << c.offset << " " << c.tolerance;
        EXPECT_EQ(line.front(), (FloatPoint {0, 0}));
        EXPECT_EQ(line.back(), (FloatPoint {0, 10}));
    }
}

TEST(Thinning, FarthestPointFirstThenTheRunsOnEitherSide)
{
    // (2, 5) is farthest from the chord (0,0)-(0,10); then (1.5, 2) lies 0.65 from the chord
    // (0,0)-(2,5) and stays, while (1.1, 7.5) lies 0.09 from the chord (2,5)-(0,10) and goes.
    FloatPolyline line {{0, 0}, {1.5f, 2}, {2, 5}, {1.1f, 7.5f}, {0, 10}};
    classification::thinPolyline(line, 0.5f);
    EXPECT_EQ(line, (FloatPolyline {{0, 0}, {1.5f, 2}, {2, 5}, {0, 10}}));
}

TEST(Thinning, ClosedPolylineIsSplitAtItsFarthestPoint)
{
    // First equals last, so the split is at (4,4), the point farthest from (0,0). On the way
    // there, (0,4) lies about 2.83 from the chord and stays, and (0,2) then lies on the chord
    // (0,0)-(0,4) and goes. On the way back, (4,0) stays.
    FloatPolyline square {{0, 0}, {0, 2}, {0, 4}, {4, 4}, {4, 0}, {0, 0}};
    classification::thinPolyline(square, 0.6f);
    EXPECT_EQ(square, (FloatPolyline {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}}));

    // A thin closed sliver keeps at least its first point, the farthest one and its last point.
    FloatPolyline sliver {{0, 0}, {0.1f, 3}, {0, 6}, {-0.1f, 3}, {0, 0}};
    // (0.1, 3) and (-0.1, 3) each lie 0.1 from their chord, under 0.6.
    classification::thinPolyline(sliver, 0.6f);
    EXPECT_EQ(sliver, (FloatPolyline {{0, 0}, {0, 6}, {0, 0}}));
}

TEST(Thinning, ZeroLengthChordDropsEverythingBetween)
{
    // A closed polyline of equal points splits at P1; the run P1 .. P4 has a zero chord.
    FloatPolyline point(5, FloatPoint {1, 1});
    classification::thinPolyline(point, 0.6f);
    EXPECT_EQ(point, FloatPolyline(3, FloatPoint {1, 1}));

    // (3,3) is itself the split point, so nothing lies between it and either end, and all three
    // points stay even at tolerance 0.
    FloatPolyline loop {{0, 0}, {3, 3}, {0, 0}};
    classification::thinPolyline(loop, 0.0f);
    EXPECT_EQ(loop, (FloatPolyline {{0, 0}, {3, 3}, {0, 0}}));
}

TEST(Thinning, TooShortPolylinesStay)
{
    // With fewer than three points there is nothing between the ends, so each case must come back
    // unchanged, equal points included.
    for (FloatPolyline line : {FloatPolyline {}, FloatPolyline {{1, 1}},
                               FloatPolyline {{1, 1}, {1, 1}}, FloatPolyline {{1, 1}, {2, 2}}}) {
        const FloatPolyline before = line;
        classification::thinPolyline(line, 0.6f);
        EXPECT_EQ(line, before);
    }
}

TEST(Thinning, RandomPolylinesKeepASubsequenceWithEveryDroppedPointNearItsChord)
{
    // The fixed seed makes every run check the same 300 polylines.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const int count = 2 + int(random() % 30);
        FloatPolyline line;
        // Columns grow with k, so every point is distinct and the polyline is open.
        for (int k = 0; k < count; ++k)
            line.push_back(
                FloatPoint {float(random() % 41) / 4, float(k) + float(random() % 4) / 8});
        // The tolerance runs from 0 to 1 in steps of 1/8, rows from 0 to 10 in quarters.
        const float tolerance = float(random() % 9) / 8;
        FloatPolyline thinned = line;
        classification::thinPolyline(thinned, tolerance);

        ASSERT_GE(thinned.size(), 2u);
        EXPECT_EQ(thinned.front(), line.front());
        EXPECT_EQ(thinned.back(), line.back());
        // Match the kept points in order, then test every dropped point against its chord.
        std::size_t k = 0;
        // k is the input index of kept point j. The search ahead for kept point j + 1 relies on
        // every input point being distinct.
        for (std::size_t j = 0; j + 1 < thinned.size(); ++j) {
            const std::size_t from = k;
            std::size_t to = from + 1;
            while (to < line.size() && line[to] != thinned[j + 1])
                ++to;
            ASSERT_LT(to, line.size()) << "not a subsequence";
            const FloatPoint a = line[from], b = line[to];
            const float chord = std::hypot(b.row - a.row, b.col - a.col);
            for (std::size_t r = from + 1; r < to; ++r) {
                // The cross product equals the point's distance from the chord times the chord's
                // length. Comparing it with chord × tolerance therefore tests distance ≤ tolerance
                // without a division, and the small slack absorbs float rounding.
                const float cross = std::fabs((line[r].row - a.row) * (b.col - a.col)
                                              - (line[r].col - a.col) * (b.row - a.row));
                EXPECT_LE(cross, chord * tolerance * 1.0001f + 1e-5f) << "round " << round;
            }
            k = to;
        }
    }
}

// --- corner rounding ---------------------------------------------------------------------------

TEST(CornerRounding, StraightRunVertexBecomesTwoCollinearPoints)
{
    struct Case
    {
        float leg;
        float distance;
        float expectedOffset; // min(distance, leg / 4)
    };
    // The expected offset is 0.4 on legs of 8, is capped at 1/4 = 0.25 on legs of 1, and is capped
    // at 8/4 = 2 when the distance is 3.
    for (const Case &c : {Case {8, 0.4f, 0.4f}, Case {1, 0.4f, 0.25f}, Case {8, 3.0f, 2.0f}}) {
        FloatPolyline line {{0, 0}, {0, c.leg}, {0, 2 * c.leg}};
        classification::roundCorners(line, c.distance);
        expectNear(
            line,
            {{0, 0}, {0, c.leg - c.expectedOffset}, {0, c.leg + c.expectedOffset}, {0, 2 * c.leg}});
    }
}

TEST(CornerRounding, RightAngleWithLongLegsMovesSqrtTwoTimesTheDistance)
{
    FloatPolyline line {{0, 0}, {0, 10}, {10, 10}};
    classification::roundCorners(line, 0.4f);
    // At a right angle each new point lies 0.4 × √2 ≈ 0.57 from the vertex along its leg, still
    // under a quarter of the 10-long legs.
    const float r = 0.4f * std::sqrt(2.0f);
    expectNear(line, {{0, 0}, {0, 10 - r}, {r, 10}, {10, 10}});
}

TEST(CornerRounding, TurningStraightBackOrZeroLegLeavesTheVertex)
{
    FloatPolyline back {{0, 0}, {0, 5}, {0, 0}, {3, 0}};
    classification::roundCorners(back, 0.4f);
    // (0, 5) turns straight back; (0, 0) then turns a right angle between legs of 5 and 3.
    const float r = 0.4f * std::sqrt(2.0f);
    expectNear(back, {{0, 0}, {0, 5}, {0, r}, {r, 0}, {3, 0}});

    // A zero-length leg leaves the vertex unrounded.
    FloatPolyline repeated {{0, 0}, {0, 4}, {0, 4}, {4, 4}};
    classification::roundCorners(repeated, 0.4f);
    EXPECT_EQ(repeated, (FloatPolyline {{0, 0}, {0, 4}, {4, 4}})) << "equal neighbours merge";
}

TEST(CornerRounding, ClosedSquareRoundsEveryCornerAndStaysClosed)
{
    // Closed input rounds its start corner as well. The output begins with the first point of
    // corner (0,8) and ends on it again, with the two points of (0,0) in the middle: 4 × 2 + 1 = 9
    // points.
    FloatPolyline square {{0, 0}, {0, 8}, {8, 8}, {8, 0}, {0, 0}};
    classification::roundCorners(square, 0.4f);
    const float r = 0.4f * std::sqrt(2.0f);
    expectNear(square,
               {{0, 8 - r},
                {r, 8},
                {8 - r, 8},
                {8, 8 - r},
                {8, r},
                {8 - r, 0},
                {r, 0},
                {0, r},
                {0, 8 - r}});
    EXPECT_EQ(square.front(), square.back());
}

TEST(CornerRounding, TooShortPolylinesStayAndTwoPointsKeepTheirEnds)
{
    FloatPolyline one {{1, 2}};
    classification::roundCorners(one, 0.4f);
    EXPECT_EQ(one, (FloatPolyline {{1, 2}}));
    // Two points form a single segment with no vertex between them, so nothing moves.
    FloatPolyline two {{1, 2}, {3, 4}};
    classification::roundCorners(two, 0.4f);
    EXPECT_EQ(two, (FloatPolyline {{1, 2}, {3, 4}}));
}

TEST(CornerRounding, RoundedPointsLieOnTheLegsWithinAQuarter)
{
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        // Six points on a 20 × 20 integer grid with no two neighbours equal, so no leg has zero
        // length.
        FloatPolyline line {{float(random() % 20), float(random() % 20)}};
        while (line.size() < 6) {
            const FloatPoint p {float(random() % 20), float(random() % 20)};
            if (p != line.back())
                line.push_back(p);
        }
        // A closed polyline is skipped because its first point gets rounded, so the end checks
        // below would not hold for it.
        if (line.front() == line.back())
            continue;
        FloatPolyline rounded = line;
        classification::roundCorners(rounded, 0.5f);
        EXPECT_EQ(rounded.front(), line.front());
        EXPECT_EQ(rounded.back(), line.back());
        // Every point lies on some segment of the input, within a quarter of its length from a
        // vertex, or is an input point.
        for (const FloatPoint &p : rounded) {
            bool onALeg = false;
            for (std::size_t k = 0; k + 1 < line.size() && !onALeg; ++k) {
                const FloatPoint a = line[k], b = line[k + 1];
                const float len = std::hypot(b.row - a.row, b.col - a.col);
                // A cross product near zero puts p on the line through a and b. Its projection
                // from a, along, must then fall in the segment's first or last quarter.
                const float cross
                    = (p.row - a.row) * (b.col - a.col) - (p.col - a.col) * (b.row - a.row);
                const float along
                    = ((p.row - a.row) * (b.row - a.row) + (p.col - a.col) * (b.col - a.col)) / len;
                const bool nearA = along >= -1e-4f && along <= len / 4 + 1e-4f;
                const bool nearB = along >= len * 3 / 4 - 1e-4f && along <= len + 1e-4f;
                onALeg = std::fabs(cross) <= 1e-3f * len && (nearA || nearB);
            }
            EXPECT_TRUE(onALeg) << "round " << round;
        }
    }
}

TEST(CornerRounding, ListFormRoundsEveryPolyline)
{
    std::vector<FloatPolyline> lines {{{0, 0}, {0, 10}, {10, 10}}, {{0, 0}, {0, 4}, {0, 8}}};
    // The right angle and the straight run each split their single vertex in two, so each polyline
    // grows from 3 to 4 points.
    classification::roundPolylineCorners(lines, 0.4f);
    EXPECT_EQ(lines[0].size(), 4u);
    EXPECT_EQ(lines[1].size(), 4u);
    std::vector<FloatPolyline> thin {{{0, 0}, {0.1f, 5}, {0, 10}}};
    // (0.1, 5) lies 0.1 from the chord, under 0.6, so only the two ends remain.
    classification::thinPolylines(thin, 0.6f);
    EXPECT_EQ(thin[0].size(), 2u);
}

} // namespace
