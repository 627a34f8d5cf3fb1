/*
 * Checks extractOutlines end to end on small label maps drawn as digit rows. It takes the map, the
 * drawing's domain, the smoothing, thinning and rounding settings and a region tolerance, and
 * hands back float polylines along the boundaries between regions. The `extract` helper builds the
 * map and domain from the rows and returns whatever the output list holds afterwards. The tests
 * pin down which boundaries come out and in what order, how midPoints picks the smoothing, how
 * simplify thins and smooth rounds, that non-finite settings change nothing, and that map cells
 * outside the domain end up as -1.
 */
#include "engine/classification/OutlineExtraction.h"

#include "engine/classification/LabelMaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using classification::extractOutlines;
using classification::FloatPolyline;
using classification::OutlineParameters;
using outlinetest::drawingDomain;
using outlinetest::Index2;
using outlinetest::IntArray;
using outlinetest::labelMap;
using outlinetest::Rect;

// Above 1 on purpose: the first test shows that a tolerance of 1 or less yields no outlines at
// all.
constexpr float regionsTolerance = 2.0f;

OutlineParameters parameters(int midPoints, float simplify, float smooth)
{
    OutlineParameters p;
    p.midPoints = midPoints;
    p.simplify = simplify;
    p.smooth = smooth;
    return p;
}

// midPoints 6 picks the variant that copies the corners unchanged. The corner-only expectations
// keep collinear corners, which thinPolyline at tolerance 0 would drop, so a zero simplify skips
// thinning altogether.
const OutlineParameters defaults = parameters(5, 0.6f, 0.4f);
const OutlineParameters cornersOnly = parameters(6, 0.0f, 0.0f);

std::vector<FloatPolyline> extract(std::initializer_list<const char *> rows,
                                   const OutlineParameters &p, float imageTol = regionsTolerance)
{
    // The stray seed means any test expecting an exact or empty list also checks that
    // extractOutlines discards what the list held before.
    std::vector<FloatPolyline> outlines {FloatPolyline {{9, 9}}};
    extractOutlines(labelMap(rows), drawingDomain(rows), p, imageTol, outlines);
    return outlines;
}

// The size ASSERT returns from this helper only; the calling test goes on.
void expectNear(const FloatPolyline &actual, const FloatPolyline &expected)
{
    ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].row, expected[i].row, 1e-4f) << "point " << i;
        EXPECT_NEAR(actual[i].col, expected[i].col, 1e-4f) << "point " << i;
    }
}

const auto lShape = {"001", "001", "111"};
const auto twoRegions = {"0011", "0011"};
const auto square = {"0000", "0110", "0110", "0000"};

TEST(OutlineExtraction, NoRegionsAtToleranceOneOrLess)
{
    for (float imageTol : {1.0f, 0.5f, 0.0f, -3.0f})
        EXPECT_TRUE(extract(twoRegions, defaults, imageTol).empty()) << imageTol;
}

TEST(OutlineExtraction, SingleRegionHasNoOutline)
{
    EXPECT_TRUE(extract({"333", "333"}, defaults).empty());
    EXPECT_TRUE(extract({"3"}, defaults).empty());
}

TEST(OutlineExtraction, OnlyBoundariesBetweenRegionsInTraceOrder)
{
    // Label 1 fills column 1 and label 2 column 2 of rows 1 and 2. The loop around the pair splits
    // at (1,2) and (3,2), where three labels meet, into the 0|1, 1|2 and 0|2 boundaries. The frame
    // adds none.
    const auto outlines = extract({"0000", "0120", "0120", "0000"}, cornersOnly);
    ASSERT_EQ(outlines.size(), 3u);
    EXPECT_EQ(outlines[0], (FloatPolyline {{1, 2}, {1, 1}, {2, 1}, {3, 1}, {3, 2}}));
    EXPECT_EQ(outlines[1], (FloatPolyline {{1, 2}, {2, 2}, {3, 2}}));
    EXPECT_EQ(outlines[2], (FloatPolyline {{3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}}));
}

TEST(OutlineExtraction, StraightBoundaryWithDefaultsKeepsItsEnds)
{
    // The traced corners (0,2), (1,2), (2,2) are collinear, so thinning drops the middle one. The
    // remaining two points have no vertex to round.
    const auto outlines = extract(twoRegions, defaults);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0], (FloatPolyline {{0, 2}, {2, 2}}));
}

TEST(OutlineExtraction, MidPointValueChoosesTheSmoothing)
{
    // midPoints 0 runs the first variant, which keeps both ends and adds the mid-point of each
    // segment. The values 6, 10 and -1 all fall to the copying variant.
    EXPECT_EQ(extract(twoRegions, parameters(0, 0, 0))[0],
              (FloatPolyline {{0, 2}, {0.5f, 2}, {1.5f, 2}, {2, 2}}));
    for (int midPoints : {6, 10, -1})
        EXPECT_EQ(extract(twoRegions, parameters(midPoints, 0, 0))[0],
                  (FloatPolyline {{0, 2}, {1, 2}, {2, 2}}));
}

TEST(OutlineExtraction, SquareLoopSmoothedByTheDefaultVariant)
{
    // The output matches smoothContours6 on rectangleLoop(1, 1, 2, 2), so the traced square runs
    // one corner past its start. That extra corner is why (1,1) also comes back smoothed, as (7/6,
    // 7/6).
    const auto outlines = extract(square, parameters(5, 0, 0));
    ASSERT_EQ(outlines.size(), 1u);
    expectNear(outlines[0],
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

TEST(OutlineExtraction, SquareLoopThinnedToItsCorners)
{
    // The trace is open from (1,1) to (2,1), so both ends stay. Thinning at 0.6 removes the
    // mid-points of the sides and keeps the four corners.
    const auto outlines = extract(square, parameters(6, 0.6f, 0));
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0], (FloatPolyline {{1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}, {2, 1}}));
}

TEST(OutlineExtraction, CornerIsRoundedTwice)
{
    // The quarter-leg cap wins here because 0.4 × √2 ≈ 0.57 is more than a quarter of the 2-long
    // legs.
    const auto outlines = extract(lShape, parameters(6, 0.6f, 0.4f));
    ASSERT_EQ(outlines.size(), 1u);
    // Thinned to (0,2), (2,2), (2,0); the first rounding gives (1.5,2), (2,1.5) (a quarter of each
    // leg), the second rounds those two at 45 degrees.
    expectNear(outlines[0],
               {{0, 2}, {1.125f, 2}, {1.625f, 1.875f}, {1.875f, 1.625f}, {2, 1.125f}, {2, 0}});
}

TEST(OutlineExtraction, LShapeWithTheDefaultParameters)
{
    const auto outlines = extract(lShape, defaults);
    ASSERT_EQ(outlines.size(), 1u);
    // Smoothed: (0,2), (1,2), (11/6,11/6), (2,1), (2,0); thinned to its ends and the middle;
    // rounded twice at a quarter of the legs.
    expectNear(
        outlines[0],
        {{0, 2}, {1.03125f, 1.90625f}, {1.5f, 1.75f}, {1.75f, 1.5f}, {1.90625f, 1.03125f}, {2, 0}});
}

TEST(OutlineExtraction, NonFiniteThinningAndRoundingAreSkipped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto plain = extract(lShape, cornersOnly);
    // NaN or infinity in either setting gives exactly the plain corner trace.
    EXPECT_EQ(extract(lShape, parameters(6, nan, inf)), plain);
    EXPECT_EQ(extract(lShape, parameters(6, inf, nan)), plain);
}

TEST(OutlineExtraction, MapOutsideTheDomainBecomesOutside)
{
    // The drawing sits at (3,4) inside a 2-pixel frame of 7s. The outline comes back in map
    // coordinates, shifted by that origin.
    IntArray map = labelMap(lShape, Index2(3, 4), 2, 7);
    const Rect domain = drawingDomain(lShape, Index2(3, 4));
    std::vector<FloatPolyline> outlines;
    extractOutlines(map, domain, cornersOnly, regionsTolerance, outlines);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0], (FloatPolyline {{3, 6}, {4, 6}, {5, 6}, {5, 5}, {5, 4}}));
    // extractOutlines writes into the map it is given, so every frame cell must now read -1.
    for (int r = map.lbound(0); r <= map.ubound(0); ++r) {
        for (int c = map.lbound(1); c <= map.ubound(1); ++c) {
            const bool inside = r >= 3 && r <= 5 && c >= 4 && c <= 6;
            if (!inside) {
                EXPECT_EQ(map(r, c), -1) << r << ", " << c;
            }
        }
    }
    EXPECT_EQ(map(5, 4), 1) << "the domain is only read";
}

} // namespace
