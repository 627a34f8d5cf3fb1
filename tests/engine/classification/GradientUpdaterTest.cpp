/*
 * Tests the pieces of GradientUpdater<6, 0> that turn features and cell hills into a pair of costs
 * for each 2 x 2 pixel block, then the updater that applies them over a block. cellCoordinate
 * places a pixel between two neighbouring cells and gives the weight of the first. cornerCosts
 * sums, over six channels, 1 / count² of the hill or most salient valley that a block's minimum
 * and maximum span. blendCosts blends the four corners' logarithms bilinearly and scales the
 * result by -0.5. checkHillRanges and checkInputs reject inconsistent inputs with logic_error. The
 * last fixture recomputes whole blocks from these pieces, with the weights moved half a pixel to
 * the block centre.
 */
#include "engine/classification/GradientUpdater.h"

#include "engine/TestImages.h"
#include "engine/classification/GradientFixtures.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using Updater = classification::GradientUpdater<6, 0>;
using gradienttest::addHills;
using gradienttest::emptyHillLists;
using gradienttest::HillFields;
using gradienttest::HillLists;
using gradienttest::Seg;
using tessel::utility::Index2;
using tessel::utility::Pixel6;
using tessel::utility::Pixel6Array;
using tessel::utility::Rect;

namespace {

// Marks the last hill of every list below, the one with no valley after it.
constexpr int kNoValley = Seg::Hill::kNoValley;

// ------------------------------------------------------------------------------------------------
// cellCoordinate

struct CoordinateCase
{
    const char *name;
    int x;
    int resolution;
    int gridLower;
    int gridUpper;
    // The expected pair of cells after clamping into gridLower .. gridUpper.
    int i0;
    int i1;
    // Weight of cell i0: 1 at its centre, falling by 1 / resolution per pixel towards the centre
    // of i1.
    double weight;
};
GLIM_CASE_NAME(CoordinateCase, name);

class CellCoordinates : public ::testing::TestWithParam<CoordinateCase>
{
};

} // namespace

// The weight comes from the unclamped cells. At resolution 8, pixel 3 lies between cell -1 (centre
// -4.5) and cell 0 (centre 3.5), so the weight is 1 - 7.5 / 8 = 0.0625, and only the indices are
// clamped to 0.
TEST_P(CellCoordinates, PlaceThePixelCentreBetweenTwoCells)
{
    const CoordinateCase &c = GetParam();
    const Updater::CellCoordinate got
        = Updater::cellCoordinate(c.x, c.resolution, c.gridLower, c.gridUpper);
    EXPECT_EQ(got.i0, c.i0);
    EXPECT_EQ(got.i1, c.i1);
    EXPECT_DOUBLE_EQ(got.weight, c.weight);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CellCoordinates,
    ::testing::Values(
        // Resolution 8, cells 0 .. 3 (32 pixels): centres of cell i at pixel 8i + 3.5.
        CoordinateCase {"pixel 0, resolution 8, cells 0 to 3", 0, 8, 0, 3, 0, 0,
                        0.4375}, // before the first centre: both clamped
        CoordinateCase {"pixel 3, resolution 8, cells 0 to 3", 3, 8, 0, 3, 0, 0, 0.0625},
        CoordinateCase {"pixel 4, resolution 8, cells 0 to 3", 4, 8, 0, 3, 0, 1, 0.9375},
        CoordinateCase {"pixel 11, resolution 8, cells 0 to 3", 11, 8, 0, 3, 0, 1, 0.0625},
        CoordinateCase {"pixel 12, resolution 8, cells 1 to 3", 12, 8, 1, 3, 1, 2,
                        0.9375}, // grid starting at 1 changes nothing here
        CoordinateCase {"pixel 31, resolution 8, cells 0 to 3", 31, 8, 0, 3, 3, 3,
                        0.5625}, // after the last centre: i1 clamped
        // Resolution 3: pixel 1 is a cell centre, 4 the next one.
        CoordinateCase {"pixel 1, resolution 3, cells 0 to 2", 1, 3, 0, 2, 0, 1, 1.0},
        CoordinateCase {"pixel 2, resolution 3, cells 0 to 2", 2, 3, 0, 2, 0, 1, 2.0 / 3.0},
        CoordinateCase {"pixel 4, resolution 3, cells 0 to 2", 4, 3, 0, 2, 1, 2, 1.0},
        // Resolution 1: every pixel is a centre.
        CoordinateCase {"pixel 5, resolution 1, cells 0 to 9", 5, 1, 0, 9, 5, 6, 1.0},
        // A grid that does not reach the pixel keeps both cells inside it.
        CoordinateCase {"pixel 100, resolution 4, cells 0 to 2", 100, 4, 0, 2, 2, 2, 0.375}));

TEST(CellCoordinate, TheBlockCentreWeightNeverExtrapolates)
{
    // The gradient moves the weight by half a pixel to the centre of the 2 x 2 block; the result
    // must stay a weight, so that the blend interpolates between the four cells.
    for (int resolution = 1; resolution <= 17; ++resolution) {
        for (int x = 0; x < 6 * resolution; ++x) {
            // The block centre is half a pixel past x, so its weight is the pixel's weight less
            // 0.5 / resolution. Pixel 11 at resolution 8 gives 0.0625 - 0.0625 = 0. A grid upper
            // of 100 keeps clamping out of the loop.
            const double w
                = Updater::cellCoordinate(x, resolution, 0, 100).weight - 0.5 / double(resolution);
            EXPECT_GE(w, -1e-12) << "x " << x << " resolution " << resolution;
            EXPECT_LE(w, 1.0) << "x " << x << " resolution " << resolution;
        }
    }
}

// ------------------------------------------------------------------------------------------------
// cornerCosts

namespace {

/// Three hills on a 16-bin histogram of byte values (shift 4):
///   hill 0: peak count 100, valley at bin 5 with count 10 between dominant peaks 100 and 80
///   hill 1: peak count 80, valley at bin 11 with count 4 between dominant peaks 80 and 50
///   hill 2: peak count 50, no valley
const std::vector<HillFields> kThreeHills = {
    {5, 100, 80, 10},
    {11, 80, 50, 4},
    {kNoValley, 50},
};

struct CornerCase
{
    const char *name;
    int low; ///< block minimum (a value, not a bin)
    int high; ///< block maximum
    int peak; ///< the count that the peak term uses
    int valley; ///< the count that the valley term uses
};

GLIM_CASE_NAME(CornerCase, name);

class CornerCosts : public ::testing::TestWithParam<CornerCase>
{
protected:
    // Every channel gets the same three hills with best valley index 1, so each sum below is six
    // times one channel's 1 / count².
    CornerCosts() : hills(emptyHillLists())
    {
        for (int k = 0; k < 6; ++k)
            addHills(cell[k], hills[std::size_t(k)], kThreeHills, 1);
    }

    Seg::CellHistograms cell;
    HillLists hills;
};

// The same value in all six channels, for a block's minima or maxima.
Updater::ChannelValues allChannels(int value)
{
    Updater::ChannelValues values;
    values.fill(value);
    return values;
}

} // namespace

TEST_P(CornerCosts, CountTheHillOrTheMostSalientValleyTheBlockSpans)
{
    const CornerCase &c = GetParam();
    const Updater::CountSums sums
        = Updater::cornerCosts(cell, hills, allChannels(c.low), allChannels(c.high));
    // Values map to bins by a right shift of 4. A block of 64 .. 96 covers bins 4 .. 6 and so
    // spans the valley at bin 5: the peak term counts the lower peak 80, and the valley term
    // counts the valley's 10. A block inside one hill uses that hill's peak count for both.
    EXPECT_DOUBLE_EQ(sums.peak, 6.0 / (double(c.peak) * c.peak));
    EXPECT_DOUBLE_EQ(sums.valley, 6.0 / (double(c.valley) * c.valley));
}

// A block lying wholly on the valley bin 5 still counts as the first hill. The value 130 is bin 8,
// inside the second hill.
INSTANTIATE_TEST_SUITE_P(
    ThreeHills, CornerCosts,
    ::testing::Values(CornerCase {"InsideTheFirstHill", 16, 64, 100, 100},
                      CornerCase {"OnTheFirstValleyBin", 80, 95, 100, 100},
                      CornerCase {"AcrossTheFirstValley", 64, 96, 80, 10},
                      // Saliency 80 / 10 = 8 against 50 / 4 = 12.5: the second valley wins.
                      CornerCase {"AcrossBothValleys", 0, 255, 50, 4},
                      CornerCase {"AcrossTheSecondValleyOnly", 96, 192, 50, 4},
                      CornerCase {"InsideTheLastHill", 192, 255, 50, 50},
                      CornerCase {"OnOneValue", 130, 130, 80, 80}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CornerCostsEdges, EqualSaliencyTakesTheFirstValley)
{
    HillLists hills = emptyHillLists();
    Seg::CellHistograms cell;
    // 80 / 10 = 40 / 5 = 8.
    for (int k = 0; k < 6; ++k)
        addHills(cell[k], hills[std::size_t(k)],
                 {{5, 100, 80, 10}, {11, 80, 40, 5}, {kNoValley, 40}});
    // With the saliencies tied, the first valley's lower peak 80 and count 10 are used, not 40 and
    // 5.
    const Updater::CountSums sums
        = Updater::cornerCosts(cell, hills, allChannels(0), allChannels(255));
    EXPECT_DOUBLE_EQ(sums.peak, 6.0 / (80.0 * 80.0));
    EXPECT_DOUBLE_EQ(sums.valley, 6.0 / (10.0 * 10.0));
}

TEST(CornerCostsEdges, CountsBelowOneCountAsOne)
{
    HillLists hills = emptyHillLists();
    Seg::CellHistograms cell;
    // An empty valley is the most salient one and counts 1; so does a hill of no population.
    addHills(cell[0], hills[0], {{5, 100, 80, 10}, {11, 80, 50, 0}, {kNoValley, 50}});
    addHills(cell[1], hills[1], {{kNoValley, 0}});
    for (int k = 2; k < 6; ++k)
        addHills(cell[k], hills[std::size_t(k)], {{kNoValley, 20}});
    const Updater::CountSums sums
        = Updater::cornerCosts(cell, hills, allChannels(0), allChannels(255));
    // Peak: 1 / 50² from channel 0's lower peak, 1 from channel 1, and 4 / 20² from the other
    // four. Valley: 1 + 1 + 4 / 20².
    EXPECT_DOUBLE_EQ(sums.peak, 1.0 / 2500.0 + 1.0 + 4.0 / 400.0);
    EXPECT_DOUBLE_EQ(sums.valley, 1.0 + 1.0 + 4.0 / 400.0);
    // Counts raised to one keep the sum positive, so its logarithm is finite.
    EXPECT_TRUE(std::isfinite(std::log(sums.peak)));
}

TEST(CornerCostsEdges, AHistogramWithoutHillsReadsAsAnEmptyHill)
{
    // Before the hills stage has run, the lists may be empty and every hill range empty.
    HillLists hills;
    Seg::CellHistograms cell;
    const Updater::CountSums sums
        = Updater::cornerCosts(cell, hills, allChannels(3), allChannels(200));
    // Each of the six channels adds 1, since an empty hill has a count below one.
    EXPECT_DOUBLE_EQ(sums.peak, 6.0);
    EXPECT_DOUBLE_EQ(sums.valley, 6.0);
}

TEST(CornerCostsEdges, EachChannelUsesItsOwnShift)
{
    HillLists hills = emptyHillLists();
    Seg::CellHistograms cell;
    // With 8 bits the shift is 0, so the valley at bin 5 lies between the values 4 and 6.
    addHills(cell[0], hills[0], {{5, 100, 60, 3}, {kNoValley, 60}}, 0, 8);
    // With shift 4, values 4 .. 6 all fall in bin 0, inside the first hill of count 100, which
    // adds 1 / 100² in each of these five channels.
    for (int k = 1; k < 6; ++k)
        addHills(cell[k], hills[std::size_t(k)], {{5, 100, 60, 3}, {kNoValley, 60}}, 0, 4);
    const Updater::CountSums sums
        = Updater::cornerCosts(cell, hills, allChannels(4), allChannels(6));
    EXPECT_DOUBLE_EQ(sums.peak, 1.0 / 3600.0 + 5.0 / 10000.0);
    EXPECT_DOUBLE_EQ(sums.valley, 1.0 / 9.0 + 5.0 / 10000.0);
}

// ------------------------------------------------------------------------------------------------
// blendCosts

TEST(BlendCosts, IsMinusHalfTheWeightedLogarithm)
{
    // Builds sums whose logarithms are known, so the blend can be checked on the logs.
    auto sums = [](double peakLog, double valleyLog) {
        Updater::CountSums s;
        s.peak = std::exp(peakLog);
        s.valley = std::exp(valleyLog);
        return s;
    };
    const Updater::CountSums s00 = sums(-2.0, 1.0);
    const Updater::CountSums s01 = sums(-4.0, 1.0);
    const Updater::CountSums s10 = sums(-6.0, 1.0);
    const Updater::CountSums s11 = sums(-8.0, 1.0);
    // Rows: 0.5 * -2 + 0.5 * -4 = -3 and 0.5 * -6 + 0.5 * -8 = -7; 0.25 * -3 + 0.75 * -7 = -6.
    const Updater::CostPair cost = Updater::blendCosts(0.25, 0.5, s00, s01, s10, s11);
    // -0.5 times the blended peak log of -6 is 3. Every valley log is 1, so the valley cost is
    // -0.5.
    EXPECT_NEAR(cost[0], 3.0f, 1e-6f);
    EXPECT_NEAR(cost[1], -0.5f, 1e-6f);
    // Full weight on the first cell takes it alone.
    EXPECT_NEAR(Updater::blendCosts(1.0, 1.0, s00, s01, s10, s11)[0], 1.0f, 1e-6f);
    EXPECT_NEAR(Updater::blendCosts(0.0, 0.0, s00, s01, s10, s11)[0], 4.0f, 1e-6f);
}

TEST(BlendCosts, ABlockInsideOneHillOfEveryChannelHasEqualCosts)
{
    HillLists hills = emptyHillLists();
    Seg::CellHistograms cell;
    for (int k = 0; k < 6; ++k)
        addHills(cell[k], hills[std::size_t(k)], kThreeHills, 1);
    // 200 .. 210 is bins 12 .. 13, inside the last hill in all six channels, so both terms count
    // 50.
    const Updater::CountSums s
        = Updater::cornerCosts(cell, hills, allChannels(200), allChannels(210));
    // Four equal corners blend to the corner itself, whatever the weights.
    const Updater::CostPair cost = Updater::blendCosts(0.3, 0.7, s, s, s, s);
    EXPECT_EQ(cost[0], cost[1]);
    // Both sum 6 / 50^2.
    EXPECT_NEAR(cost[0], -0.5 * std::log(6.0 / 2500.0), 1e-5);
}

// ------------------------------------------------------------------------------------------------
// Checks of the inputs

namespace {

struct BrokenCase
{
    const char *name;
    // Breaks one field of one histogram: its hill range, best valley or shift.
    std::function<void(Seg::Histogram1D &)> breakIt;
};

GLIM_CASE_NAME(BrokenCase, name);

class BrokenHills : public ::testing::TestWithParam<BrokenCase>
{
};

} // namespace

TEST_P(BrokenHills, AreAClearError)
{
    HillLists hills = emptyHillLists();
    Seg::CellHistogramArray cells(2, 3);
    for (auto it = cells.begin(); it != cells.end(); ++it)
        for (int k = 0; k < 6; ++k)
            addHills((*it)[k], hills[std::size_t(k)], kThreeHills, 1);
    // Lists built by addHills are consistent, and breaking channel 4 of cell (1, 2) alone must be
    // caught.
    EXPECT_NO_THROW(Updater::checkHillRanges(cells, hills));
    GetParam().breakIt(cells(1, 2)[4]);
    EXPECT_THROW(Updater::checkHillRanges(cells, hills), std::logic_error);
}

// Best valley -1 means none, so only -2 counts as negative. A shift of 40 or -1 is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenHills,
    ::testing::Values(
        BrokenCase {"NegativeFirstHill", [](Seg::Histogram1D &h) { h.firstHill = -1; }},
        BrokenCase {"FirstAfterEnd", [](Seg::Histogram1D &h) { h.firstHill = h.endHill + 1; }},
        BrokenCase {"EndPastTheList", [](Seg::Histogram1D &h) { h.endHill += 1; }},
        BrokenCase {"BestValleyPastTheList", [](Seg::Histogram1D &h) { h.bestValley = 1000; }},
        BrokenCase {"NegativeBestValley", [](Seg::Histogram1D &h) { h.bestValley = -2; }},
        BrokenCase {"HugeShift", [](Seg::Histogram1D &h) { h.shift = 40; }},
        BrokenCase {"NegativeShift", [](Seg::Histogram1D &h) { h.shift = -1; }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(GradientInputs, AreChecked)
{
    HillLists hills = emptyHillLists();
    Seg::CellHistogramArray cells(1, 1);
    Pixel6Array features(4, 5);
    features = Pixel6(7);
    const Rect domain(Index2(0, 0), Index2(3, 4));
    // Features of 4 x 5 over domain (0, 0) .. (3, 4), with one cell at resolution 8, pass.
    // Resolution 0, a domain reaching row 4 past the features, and an empty cell array each throw.
    EXPECT_NO_THROW(Updater::checkInputs(Updater::Inputs {features, cells, hills, 8}, domain));
    EXPECT_THROW(Updater::checkInputs(Updater::Inputs {features, cells, hills, 0}, domain),
                 std::logic_error);
    EXPECT_THROW(Updater::checkInputs(Updater::Inputs {features, cells, hills, 8},
                                      Rect(Index2(0, 0), Index2(4, 4))),
                 std::logic_error);
    const Seg::CellHistogramArray none;
    EXPECT_THROW(Updater::checkInputs(Updater::Inputs {features, none, hills, 8}, domain),
                 std::logic_error);
}

// ------------------------------------------------------------------------------------------------
// The worker on blocks

namespace {

class GradientUpdaterBlocks : public ::testing::Test
{
protected:
    // 20 x 30 features with a 5 x 8 cell grid at resolution 4, which covers 20 x 32 pixels. The
    // cost array is 19 x 29: one entry per 2 x 2 block whose first pixel is (y, x).
    GradientUpdaterBlocks()
        : features(testimages::randomFeatures(20, 30, 5u)),
          made(gradienttest::randomCells(Rect(Index2(0, 0), Index2(4, 7)), 9u)),
          costs(Index2(19, 29))
    {
        costs = Updater::CostPair(kUnset, kUnset);
    }

    // Marks cost entries the updater has not written.
    static constexpr float kUnset = -12345.0f;

    Pixel6Array features;
    gradienttest::HandMadeCells made;
    Updater::CostPairArray costs;
};

} // namespace

TEST_F(GradientUpdaterBlocks, WriteExactlyTheRowsAndColumnsOfTheirBlock)
{
    const Updater updater(Updater::Inputs {features, made.cells, made.hills, 4}, costs);
    classification::GradientBlocks::Block block;
    block.lower = Index2(5, 3);
    block.upper = Index2(9, 12);
    // Blocks are half-open in both directions here: lower (5, 3) and upper (9, 12) write rows 5 ..
    // 8 and columns 3 .. 11, and nothing else.
    updater(block);
    for (int y = 0; y < 19; ++y) {
        for (int x = 0; x < 29; ++x) {
            const bool inside = y >= 5 && y < 9 && x >= 3 && x < 12;
            EXPECT_EQ(costs(y, x)[0] != kUnset, inside) << y << ", " << x;
            if (inside) {
                // Inside the block the valley term comes out at or below the peak term.
                EXPECT_LE(costs(y, x)[1], costs(y, x)[0]) << y << ", " << x;
            }
        }
    }
}

TEST_F(GradientUpdaterBlocks, AgreeWithTheCornerCostsAndTheirBlend)
{
    const int resolution = 4;
    const Updater updater(Updater::Inputs {features, made.cells, made.hills, resolution}, costs);
    classification::GradientBlocks::Block block;
    block.lower = Index2(0, 0);
    block.upper = Index2(19, 29);
    updater(block);
    // The weights move half a pixel to the block centre, as in
    // TheBlockCentreWeightNeverExtrapolates.
    const double half = 0.5 / resolution;
    for (int y = 0; y < 19; ++y) {
        // Grid uppers 4 and 7 match the fixture's 5 x 8 cells.
        const Updater::CellCoordinate row = Updater::cellCoordinate(y, resolution, 0, 4);
        for (int x = 0; x < 29; ++x) {
            const Updater::CellCoordinate column = Updater::cellCoordinate(x, resolution, 0, 7);
            Updater::ChannelValues minima;
            Updater::ChannelValues maxima;
            for (int k = 0; k < 6; ++k) {
                // Each channel's minimum and maximum over the 2 x 2 block starting at (y, x) feed
                // all four corners.
                const int values[4] = {features(y, x)[k], features(y, x + 1)[k],
                                       features(y + 1, x)[k], features(y + 1, x + 1)[k]};
                minima[std::size_t(k)] = *std::min_element(values, values + 4);
                maxima[std::size_t(k)] = *std::max_element(values, values + 4);
            }
            auto corner = [&](int i, int j) {
                return Updater::cornerCosts(made.cells(i, j), made.hills, minima, maxima);
            };
            const Updater::CostPair expected = Updater::blendCosts(
                row.weight - half, column.weight - half, corner(row.i0, column.i0),
                corner(row.i0, column.i1), corner(row.i1, column.i0), corner(row.i1, column.i1));
            // Exact equality: the updater must reach these values by the same steps as this
            // recomputation.
            ASSERT_EQ(costs(y, x)[0], expected[0]) << y << ", " << x;
            ASSERT_EQ(costs(y, x)[1], expected[1]) << y << ", " << x;
        }
    }
}

TEST_F(GradientUpdaterBlocks, KeepToTheCostArray)
{
    const Updater updater(Updater::Inputs {features, made.cells, made.hills, 4}, costs);
    classification::GradientBlocks::Block block;
    block.lower = Index2(16, 0);
    // Rows 16 .. 79 reach far past the 19 cost rows, so only rows 16, 17 and 18 get written.
    block.upper = Index2(80, 29);
    updater(block); // rows 19 and on have no cost entries
    for (int x = 0; x < 29; ++x) {
        EXPECT_NE(costs(18, x)[0], kUnset);
        EXPECT_EQ(costs(15, x)[0], kUnset);
    }
}

TEST_F(GradientUpdaterBlocks, GiveEqualCostsInsideOneHillEverywhere)
{
    // A constant image lies inside one hill of every channel in every cell.
    features = Pixel6(40);
    const Updater updater(Updater::Inputs {features, made.cells, made.hills, 4}, costs);
    classification::GradientBlocks::Block block;
    block.lower = Index2(0, 0);
    block.upper = Index2(19, 29);
    // Every block is the single value 40, bin 2, which lies within one bin and so spans no valley.
    // The peak and valley terms therefore count the same hill.
    updater(block);
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 29; ++x)
            ASSERT_EQ(costs(y, x)[0], costs(y, x)[1]) << y << ", " << x;
}
