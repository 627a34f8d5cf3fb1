/*
 * Tests the two-component geodesic distance over a status image. Component 0 is the chain length
 * to the nearest keep pixel and component 1 the chain length to the nearest delete pixel, built
 * from axial and diagonal steps over unmarked pixels. Marked pixels are 0 in both components, a
 * pixel of the other class blocks a chain, and pixels no chain reaches hold unreachedDistance.
 * Hand-made images check single values, and a seeded random suite compares every pixel exactly
 * with a brute-force relaxation over a sub-view.
 */
#include "engine/matting/GeodesicDistance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

using classification::axialStep;
using classification::diagonalStep;
using classification::DistancePairArray;
using classification::geodesicDistance;
using classification::unreachedDistance;
using tessel::utility::ByteArray;
using tessel::utility::Index2;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

namespace {

constexpr unsigned char U = 0x01; // unassigned
constexpr unsigned char K = 0x02; // keep
constexpr unsigned char D = 0x04; // delete
constexpr unsigned char B = 0x08; // blend

// memcpy reads the float's bit pattern without type-punning through a pointer cast.
std::uint32_t bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

ByteArray filled(int rows, int columns, unsigned char value)
{
    ByteArray status(rows, columns);
    status = value;
    return status;
}

// Shortest chains by repeated relaxation until nothing changes, accumulated in float one step at
// a time: an independent check of the ordered propagation.
void relaxToFixpoint(const ByteArray &status, DistancePairArray &result)
{
    const int top = status.lbound(0), left = status.lbound(1);
    const int bottom = status.ubound(0), right = status.ubound(1);
    // The two components are relaxed independently; bit picks the class that seeds the current
    // one.
    for (int component = 0; component < 2; ++component) {
        const unsigned char bit = component == 0 ? K : D;
        bool changed = true;
        // Sweeps repeat until a full pass changes nothing; values only ever decrease, so the loop
        // stops at the shortest chains.
        while (changed) {
            changed = false;
            for (int r = top; r <= bottom; ++r) {
                for (int c = left; c <= right; ++c) {
                    // Marked pixels keep the 0 set in bruteForce and are never relaxed.
                    if (status(r, c) & (K | D))
                        continue;
                    for (int dr = -1; dr <= 1; ++dr) {
                        for (int dc = -1; dc <= 1; ++dc) {
                            const int nr = r + dr, nc = c + dc;
                            if ((dr == 0 && dc == 0) || nr < top || nr > bottom || nc < left
                                || nc > right)
                                continue;
                            const float step = (dr != 0 && dc != 0) ? diagonalStep : axialStep;
                            float from;
                            // A neighbour of this component's class is a seed at distance 0.
                            if (status(nr, nc) & bit)
                                from = 0.0f;
                            else if (status(nr, nc) & (K | D))
                                continue; // the other class blocks
                            else
                                from = result(nr, nc)(component);
                            // Unreached neighbours do not spread, so no candidate is derived from
                            // the sentinel.
                            if (from == unreachedDistance)
                                continue;
                            const float candidate = from + step;
                            if (candidate < result(r, c)(component)) {
                                result(r, c)(component) = candidate;
                                changed = true;
                            }
                        }
                    }
                }
            }
        }
    }
}

DistancePairArray bruteForce(const ByteArray &status)
{
    DistancePairArray result(status.extent(0), status.extent(1));
    // Keeps the status image's lower bounds, so the result indexes like the engine's output.
    result.reindexSelf(status.lbound());
    for (int r = status.lbound(0); r <= status.ubound(0); ++r) {
        for (int c = status.lbound(1); c <= status.ubound(1); ++c) {
            const bool marked = (status(r, c) & (K | D)) != 0;
            // Every marked pixel starts at 0 in both components and every other pixel at
            // unreachedDistance.
            result(r, c) = marked ? 0.0f : unreachedDistance;
        }
    }
    relaxToFixpoint(status, result);
    return result;
}

} // namespace

TEST(GeodesicDistance, StepConstantsHaveTheirExactBits)
{
    // The constants are pinned bit for bit because the other tests compare sums of them with exact
    // float equality.
    EXPECT_EQ(bitsOf(axialStep), 0x3F76415Eu);
    EXPECT_EQ(bitsOf(diagonalStep), 0x3FAE2340u);
    EXPECT_EQ(bitsOf(unreachedDistance), 0x7EFFFFFFu);
}

TEST(GeodesicDistance, SingleKeepPixelSpreadsBySteps)
{
    ByteArray status = filled(5, 6, U);
    status(2, 1) = K;
    const DistancePairArray d = geodesicDistance(status, ProgressScope());
    EXPECT_EQ(d(2, 1)(0), 0.0f);
    // Row and column neighbours cost axialStep and diagonal neighbours diagonalStep; two columns
    // away the chain is two axial steps, and (3, 3) is one axial plus one diagonal step.
    EXPECT_EQ(d(2, 2)(0), axialStep);
    EXPECT_EQ(d(3, 2)(0), diagonalStep);
    EXPECT_EQ(d(2, 3)(0), axialStep + axialStep);
    EXPECT_EQ(d(3, 3)(0), axialStep + diagonalStep);
    EXPECT_EQ(d(1, 1)(0), axialStep);
    // No delete pixel: the delete distance reaches nothing.
    EXPECT_EQ(d(2, 2)(1), unreachedDistance);
    // The keep pixel itself is 0 in the delete component as well.
    EXPECT_EQ(d(2, 1)(1), 0.0f);
}

TEST(GeodesicDistance, WithoutKeepEveryFreePixelIsUnreached)
{
    ByteArray status = filled(4, 4, B);
    status(0, 0) = D;
    status(3, 3) = D;
    const DistancePairArray d = geodesicDistance(status, ProgressScope());
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Only the two delete pixels, 0 in both components, lie below unreachedDistance for
            // keep; blend pixels carry neither the keep nor the delete bit, so they are free.
            const bool isDelete = status(r, c) == D;
            EXPECT_EQ(d(r, c)(0), isDelete ? 0.0f : unreachedDistance);
        }
    }
    EXPECT_EQ(d(0, 1)(1), axialStep);
    EXPECT_EQ(d(1, 1)(1), diagonalStep);
}

TEST(GeodesicDistance, TheOtherClassBlocksThePath)
{
    // One row: keep, free, delete, free. The last pixel lies behind the delete pixel.
    ByteArray status(1, 4);
    status = K, U, D, U;
    // The last pixel's only neighbour is the delete pixel, which blocks the keep chain but seeds
    // the delete chain at one axial step.
    const DistancePairArray d = geodesicDistance(status, ProgressScope());
    EXPECT_EQ(d(0, 1)(0), axialStep);
    EXPECT_EQ(d(0, 2)(0), 0.0f);
    EXPECT_EQ(d(0, 2)(1), 0.0f);
    EXPECT_EQ(d(0, 3)(0), unreachedDistance);
    EXPECT_EQ(d(0, 3)(1), axialStep);
    EXPECT_EQ(d(0, 0)(1), 0.0f);
}

TEST(GeodesicDistance, MarksOutsideTheWorkingRectangleDoNotSeed)
{
    ByteArray whole = filled(6, 6, U);
    whole(1, 1) = K; // just outside the rectangle below
    whole(5, 5) = D;
    const Rect w(Index2(2, 2), Index2(5, 5));
    // The view keeps the indices 2..5 of whole, and the result must keep them too, as the bound
    // checks below show.
    const ByteArray view = tessel::utility::viewKeepingIndices(whole, w);
    const DistancePairArray d = geodesicDistance(view, ProgressScope());
    EXPECT_EQ(d.lbound(0), 2);
    EXPECT_EQ(d.lbound(1), 2);
    EXPECT_EQ(d.extent(0), 4);
    EXPECT_EQ(d.extent(1), 4);
    // (2, 2) is diagonal to the keep pixel at (1, 1) yet unreached, because only pixels inside the
    // view seed.
    EXPECT_EQ(d(2, 2)(0), unreachedDistance);
    EXPECT_EQ(d(5, 4)(1), axialStep);
    EXPECT_LT(d(2, 2)(1), unreachedDistance); // reached through the free pixels
}

TEST(GeodesicDistance, UnreachedPixelsHoldTwoEqualValues)
{
    // No mark anywhere: neither propagation starts.
    const ByteArray status = filled(3, 3, U);
    const DistancePairArray d = geodesicDistance(status, ProgressScope());
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(d(r, c)(0), unreachedDistance);
            EXPECT_EQ(d(r, c)(1), unreachedDistance);
        }
    }
}

class GeodesicDistanceRandom : public ::testing::TestWithParam<int>
{
};

TEST_P(GeodesicDistanceRandom, MatchesShortestChains)
{
    const int seed = GetParam();
    std::mt19937 generator {unsigned(seed)};
    // 3 to 20 rows and columns, with a mark rate of 2% to 31% each for keep and delete.
    const int rows = 3 + int(generator() % 18);
    const int columns = 3 + int(generator() % 18);
    // Sparse marks give long winding chains; dense ones many blocked pixels.
    const int markPercent = 2 + int(generator() % 30);
    ByteArray whole(rows + 4, columns + 4);
    for (int r = 0; r < rows + 4; ++r) {
        for (int c = 0; c < columns + 4; ++c) {
            const int roll = int(generator() % 100);
            // Rolls below markPercent give keep, the next markPercent give delete, rolls below 80
            // give blend and the rest unassigned.
            whole(r, c) = roll < markPercent ? K : roll < 2 * markPercent ? D : roll < 80 ? B : U;
        }
    }
    // Rows 2..rows+1 and columns 1..columns+2 leave a margin of pixels, marks included, outside
    // the view that must not seed.
    const Rect w(Index2(2, 1), Index2(rows + 1, columns + 2));
    const ByteArray status = tessel::utility::viewKeepingIndices(whole, w);
    const DistancePairArray actual = geodesicDistance(status, ProgressScope());
    // bruteForce sees only the view, so marks in the margin are ignored by the reference as well.
    const DistancePairArray expected = bruteForce(status);
    for (int r = w.lbound(0); r <= w.ubound(0); ++r) {
        for (int c = w.lbound(1); c <= w.ubound(1); ++c) {
            for (int component = 0; component < 2; ++component)
                ASSERT_EQ(actual(r, c)(component), expected(r, c)(component))
                    << "seed " << seed << " pixel (" << r << ", " << c << ") component "
                    << component;
        }
    }
}

// Seeds 1 through 40.
INSTANTIATE_TEST_SUITE_P(Seeds, GeodesicDistanceRandom, ::testing::Range(1, 41));
