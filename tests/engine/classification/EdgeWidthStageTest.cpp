/*
 * Tests EdgeWidthStage in four parts. bounds turns the in-focus edge width, overlap and resolution
 * into a region width, lower and upper limits, and a divisor. cellValue turns a cell's per-channel
 * best valleys into one value within those limits, and relax lowers an int map by chamfer steps of
 * 70 and 99. run takes the cell values, interpolates them over the image, relaxes them in a
 * forward and a backward pass, and writes rounded pixel widths into channel 2 of a prepared
 * three-channel image, reporting progress by rows.
 */
#include "engine/classification/EdgeWidthStage.h"
#include "engine/classification/GradientStage.h"

#include "engine/classification/GradientFixtures.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <vector>

using classification::EdgeWidthStage;
using classification::GradientStage;
using gradienttest::addHills;
using gradienttest::emptyHillLists;
using gradienttest::FailingSink;
using gradienttest::HillLists;
using gradienttest::Seg;
using tessel::utility::ByteArray;
using tessel::utility::Index2;
using tessel::utility::IntArray;
using tessel::utility::Pixel3;
using tessel::utility::Pixel3Array;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

namespace {

// Marks a hill without a valley; the cases' one-hill channels use it.
constexpr int kNoValley = Seg::Hill::kNoValley;

// ------------------------------------------------------------------------------------------------
// Bounds

struct BoundsCase
{
    const char *name;
    // edge, overlap and resolution are the inputs; the four doubles are the expected Bounds
    // values.
    int edge;
    int overlap;
    int resolution;
    double width;
    double lower;
    double upper;
    double divisor;
};
GLIM_CASE_NAME(BoundsCase, name);

class EdgeWidthBounds : public ::testing::TestWithParam<BoundsCase>
{
};

} // namespace

TEST_P(EdgeWidthBounds, FollowTheInFocusWidthAndTheCellRegion)
{
    const BoundsCase &c = GetParam();
    // The table fits these formulas: regionWidth = resolution x (1 + 2 x overlap), and lower =
    // edge x 1024 x regionWidth, capped at upper. upper = min(4 x edge, 255) x 1024 x regionWidth,
    // and divisor = ceil(1024 x regionWidth / 145.54).
    const EdgeWidthStage::Bounds b = EdgeWidthStage::bounds(c.edge, c.overlap, c.resolution);
    EXPECT_EQ(b.regionWidth, c.width);
    EXPECT_EQ(b.lower, c.lower);
    EXPECT_EQ(b.upper, c.upper);
    EXPECT_EQ(b.divisor, c.divisor);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EdgeWidthBounds,
    ::testing::Values(
        // w = 24: L = 49152, U = min(6266880, 196608), K = ceil(24576 / 145.54) = 169.
        BoundsCase {"edge 2, overlap 1, resolution 8", 2, 1, 8, 24.0, 49152.0, 196608.0, 169.0},
        // w = 3: K = ceil(3072 / 145.54) = ceil(21.11) = 22.
        BoundsCase {"edge 3, overlap 0, resolution 3", 3, 0, 3, 3.0, 9216.0, 36864.0, 22.0},
        // Above 63.75 pixels the upper bound is 255 pixels.
        BoundsCase {"edge 100, overlap 0, resolution 1", 100, 0, 1, 1.0, 102400.0, 261120.0, 8.0},
        // Above 255 pixels the lower bound meets the upper one.
        BoundsCase {"edge 300, overlap 0, resolution 1", 300, 0, 1, 1.0, 261120.0, 261120.0, 8.0},
        BoundsCase {"edge 0, overlap 2, resolution 5", 0, 2, 5, 25.0, 0.0, 0.0, 176.0}));

TEST(EdgeWidthBounds, StayDefinedWhereIntProductsWouldOverflow)
{
    // Resolution 100000 with overlap 100000 gives regionWidth 100000 x 200001 = 20000100000, far
    // past INT_MAX, so the bounds must come out as doubles without int overflow.
    const EdgeWidthStage::Bounds b = EdgeWidthStage::bounds(32, 100000, 100000);
    EXPECT_EQ(b.regionWidth, 20000100000.0);
    EXPECT_EQ(b.lower, 32.0 * 1024.0 * 20000100000.0);
    EXPECT_EQ(b.upper, 4096.0 * 32.0 * 20000100000.0);
    // The divisor is compared with the unrounded quotient; at this size the ceiling differs from
    // it by far less than one part in a million.
    EXPECT_NEAR(b.divisor / (1024.0 * 20000100000.0 / 145.54), 1.0, 1e-6);
}

TEST(EdgeWidthBounds, RefuseUnusableSettings)
{
    // A negative edge width, a negative overlap and a zero resolution are each refused.
    EXPECT_THROW(EdgeWidthStage::bounds(-1, 1, 8), std::invalid_argument);
    EXPECT_THROW(EdgeWidthStage::bounds(2, -1, 8), std::invalid_argument);
    EXPECT_THROW(EdgeWidthStage::bounds(2, 1, 0), std::invalid_argument);
}

// ------------------------------------------------------------------------------------------------
// Cell values

namespace {

/// A best valley: peak distance in bins, valley count, and the histogram's bits (shift 4 at 4
/// bits, 0 at 8 bits for the byte range).
struct Valley
{
    int peakDistance;
    int valleyCount;
    int bits;
};

struct CellCase
{
    const char *name;
    std::vector<Valley> valleys; ///< for channels 0, 1, ...; the others have one hill
    double value;
};

GLIM_CASE_NAME(CellCase, name);

class EdgeWidthCells : public ::testing::TestWithParam<CellCase>
{
};

// The cases clamp to 50 from below and to 1000 from above.
const EdgeWidthStage::Bounds kTestBounds {1.0, 50.0, 1000.0, 8.0};

} // namespace

TEST_P(EdgeWidthCells, MeasureThePeakDistanceAgainstTheValleyDepth)
{
    HillLists hills = emptyHillLists();
    Seg::CellHistograms cell;
    for (int k = 0; k < 6; ++k) {
        if (k < int(GetParam().valleys.size())) {
            const Valley &v = GetParam().valleys[std::size_t(k)];
            // A channel with a case valley gets a best hill whose valley has the given count and
            // peak distance, plus a second hill. The other channels keep a single hill and so have
            // no valley.
            addHills(cell[k], hills[std::size_t(k)],
                     {{3, 500, 400, v.valleyCount, v.peakDistance}, {kNoValley, 400}}, 0, v.bits);
        } else {
            addHills(cell[k], hills[std::size_t(k)], {{kNoValley, 500}});
        }
    }
    EXPECT_DOUBLE_EQ(EdgeWidthStage::cellValue(cell, hills, kTestBounds), GetParam().value);
}

// The cases fit value = sqrt(D / S), clamped to the bounds. Over the channels with a valley, D
// sums (peak distance x bin width)^2, where a bin holds 2^(8 - bits) values, and S sums 1 /
// count^2. A D of 0 gives the upper bound, as with no valley, and a count of 0 gives the lower
// one.
INSTANTIATE_TEST_SUITE_P(
    Table, EdgeWidthCells,
    ::testing::Values(
        // No histogram with two hills: the upper bound.
        CellCase {"NoValley", {}, 1000.0},
        // Peak distance 3 bins of 16 values = 48; S = 1 / 4: sqrt(2304 * 4) = 96.
        CellCase {"OneChannel", {{3, 2, 4}}, 96.0},
        // D = 2304 + 16, S = 1 / 4 + 1: sqrt(1856) = 43.08, below the lower bound.
        CellCase {"TwoChannelsClampedUp", {{3, 2, 4}, {4, 1, 8}}, 50.0},
        // D = 160^2, S = 1: 160.
        CellCase {"WideDistance", {{10, 1, 4}}, 160.0},
        // sqrt(160^2 * 100) = 1600, above the upper bound.
        CellCase {"ClampedDown", {{10, 10, 4}}, 1000.0},
        // An empty best valley makes S infinite: the lower bound.
        CellCase {"EmptyValley", {{3, 0, 4}, {4, 1, 8}}, 50.0},
        // A best valley with no distance between its peaks adds nothing to D.
        CellCase {"NoDistance", {{0, 2, 4}}, 1000.0}),
    [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------------------------------------------
// Chamfer relaxation

namespace {

/// A map of rows x columns inner values plus a ring, every entry `value`.
IntArray flatMap(int rows, int columns, int value)
{
    // Indexed from (-1, -1): indices 0 to n - 1 are inner, and the ring sits at index -1 and at
    // index rows or columns.
    IntArray map(rows + 2, columns + 2);
    map.reindexSelf(Index2(-1, -1));
    map = value;
    return map;
}

} // namespace

TEST(ChamferRelaxation, GrowsAwayFromALowValueBy70And99)
{
    IntArray map = flatMap(5, 5, 1000);
    // One zero sits in the middle, so the result is the chamfer distance from it: 70 per straight
    // step and 99 per diagonal one. For example, (0, 1) gets 169 = 99 + 70.
    map(2, 2) = 0;
    EdgeWidthStage::relax(map, ProgressScope(), ProgressScope());
    const int expected[5][5] = {
        {198, 169, 140, 169, 198}, {169, 99, 70, 99, 169},    {140, 70, 0, 70, 140},
        {169, 99, 70, 99, 169},    {198, 169, 140, 169, 198},
    };
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(map(y, x), expected[y][x]) << y << ", " << x;
    // The ring stays.
    EXPECT_EQ(map(-1, -1), 1000);
    EXPECT_EQ(map(5, 2), 1000);
}

TEST(ChamferRelaxation, LowRingValuesReachIn)
{
    IntArray map = flatMap(3, 4, 5000);
    // A low ring value lowers the inner pixels: 10 + 70 directly below it, 10 + 99 diagonally, and
    // 10 + 3 x 70 three rows down.
    map(-1, 1) = 10;
    EdgeWidthStage::relax(map, ProgressScope(), ProgressScope());
    EXPECT_EQ(map(0, 1), 80);
    EXPECT_EQ(map(0, 0), 109);
    EXPECT_EQ(map(2, 1), 220);
}

TEST(ChamferRelaxation, LeavesNoStepAbove70BetweenNeighbours)
{
    std::mt19937 random(17u);
    std::uniform_int_distribution<int> value(0, 40000);
    IntArray map = flatMap(60, 45, 0);
    // The ring gets random values too, but only inner pixels are checked.
    for (auto it = map.begin(); it != map.end(); ++it)
        *it = value(random);
    const IntArray before = map.copy();
    EdgeWidthStage::relax(map, ProgressScope(), ProgressScope());
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 45; ++x) {
            // Relaxing never raises a value.
            ASSERT_LE(map(y, x), before(y, x));
            if (x + 1 < 45) {
                ASSERT_LE(std::abs(map(y, x) - map(y, x + 1)), 70) << y << ", " << x;
            }
            if (y + 1 < 60) {
                ASSERT_LE(std::abs(map(y, x) - map(y + 1, x)), 70) << y << ", " << x;
            }
            if (y + 1 < 60 && x + 1 < 45) {
                ASSERT_LE(std::abs(map(y, x) - map(y + 1, x + 1)), 99) << y << ", " << x;
            }
            if (y + 1 < 60 && x > 0) {
                ASSERT_LE(std::abs(map(y, x) - map(y + 1, x - 1)), 99) << y << ", " << x;
            }
        }
    }
}

// ------------------------------------------------------------------------------------------------
// The whole stage

namespace {

// Default parameters with only the three settings that the bounds use.
Seg::Parameters edgeParameters(int edge, int overlap, int resolution)
{
    Seg::Parameters p;
    p.inFocusEdgeWidth = edge;
    p.overlap = overlap;
    p.resolution = resolution;
    return p;
}

class EdgeWidthRun : public ::testing::Test
{
protected:
    /// Cells over `grid`, each channel one hill, and an image prepared for `domain`.
    void make(const Rect &imageDomain, int resolution)
    {
        // cells is indexed over the domain's cell grid at this resolution. Every channel of every
        // cell has one hill, so each cell takes the upper bound unless sharpen changes it.
        domain = imageDomain;
        const Rect grid = gradienttest::cellGrid(domain, resolution);
        const Index2 extent = tessel::utility::plusOneExpr(grid);
        cells.resize(extent(0), extent(1));
        cells.reindexSelf(grid.lbound());
        hills = emptyHillLists();
        for (auto it = cells.begin(); it != cells.end(); ++it)
            for (int k = 0; k < 6; ++k)
                addHills((*it)[k], hills[std::size_t(k)], {{kNoValley, 500}});
        // view and edgeWidth are prepare's other outputs and are unused here.
        Pixel3Array view;
        ByteArray edgeWidth;
        GradientStage::prepare(domain, image, view, edgeWidth);
        // Filled after prepare, so every entry, margin included, starts at (11, 22, 99); the tests
        // then see which channels run writes.
        image = Pixel3(11, 22, 99);
    }

    /// Gives cell (i, j) an empty best valley in channel 0, so that it takes the lower bound.
    void sharpen(int i, int j)
    {
        addHills(cells(i, j)[0], hills[0], {{4, 500, 400, 0, 3}, {kNoValley, 400}}, 0);
    }

    void run(const Seg::Parameters &p, ProgressScope scope = ProgressScope())
    {
        EdgeWidthStage::run(cells, hills, p, domain, image, scope);
    }

    Rect domain;
    Seg::CellHistogramArray cells;
    HillLists hills;
    Pixel3Array image;
};

} // namespace

TEST_F(EdgeWidthRun, CellsWithoutValleysGiveFourTimesTheInFocusWidth)
{
    // Rows 2 to 30 and columns 3 to 40 at resolution 3. Edge width 2 and overlap 0 give
    // regionWidth 3 and an upper bound of 4 x 2 x 1024 x 3 = 24576.
    make(Rect(Index2(2, 3), Index2(30, 40)), 3);
    run(edgeParameters(2, 0, 3));
    // U = 24576, K = 22: 1117 units = 7.67 pixels, rounded to 8; margin included.
    for (auto it = image.begin(); it != image.end(); ++it) {
        ASSERT_EQ((*it)[2], 8);
        ASSERT_EQ((*it)[0], 11) << "the gradient terms are another stage's";
    }
}

TEST_F(EdgeWidthRun, TheWidestEdgeStaysWithinAByte)
{
    make(Rect(Index2(0, 0), Index2(9, 9)), 2);
    // Edge width 1000 exceeds 255, so the upper bound is the 255-pixel one. The divisor is rounded
    // up from 42.2 to 43, so the result, 250, stays under 255 and fits a byte.
    run(edgeParameters(1000, 1, 2));
    // w = 6: U = 255 * 1024 * 6 = 1566720, K = ceil(42.2) = 43, 36435 units = 250.3 pixels.
    for (auto it = image.begin(); it != image.end(); ++it)
        ASSERT_EQ((*it)[2], 250);
}

TEST_F(EdgeWidthRun, ASharpCellNarrowsItsNeighbourhoodByAtMostOnePixelPerStep)
{
    // Resolution 9, overlap 1, in-focus width 2: w = 27, K = 190, L = 55296 and U = 221184, i.e.
    // 291 and 1164 units, 2 and 8 pixels.
    make(Rect(Index2(0, 0), Index2(71, 89)), 9);
    sharpen(3, 4);
    run(edgeParameters(2, 1, 9));
    const ByteArray widths = image[GradientStage::kEdgeWidth];
    // Pixel (31, 40) is the centre of cell (3, 4): row 3 x 9 + 4 and column 4 x 9 + 4.
    EXPECT_EQ(widths(3 * 9 + 4, 4 * 9 + 4), 2); // at the sharp cell's centre
    EXPECT_EQ(widths(0, 89), 8); // far from it
    // The loops cover two pixels beyond the 72 x 90 domain on each side. Every width there must
    // stay within 2 to 8 and change by at most 1 between straight neighbours.
    for (int y = -2; y <= 73; ++y) {
        for (int x = -2; x <= 91; ++x) {
            ASSERT_GE(widths(y, x), 2);
            ASSERT_LE(widths(y, x), 8);
            if (x < 91) {
                ASSERT_LE(std::abs(widths(y, x) - widths(y, x + 1)), 1) << y << ", " << x;
            }
            if (y < 73) {
                ASSERT_LE(std::abs(widths(y, x) - widths(y + 1, x)), 1) << y << ", " << x;
            }
        }
    }
}

TEST_F(EdgeWidthRun, ReportsInOrderWithinItsScope)
{
    // 1100 rows by 3 columns give each pass enough rows for reports at rows 0, 512 and 1024.
    make(Rect(Index2(0, 0), Index2(1099, 2)), 5);
    FailingSink sink;
    run(edgeParameters(2, 1, 5), ProgressScope(&sink, 0.0f, 1.0f));
    // 0.1; rows 0, 512 and 1024 of the interpolation (0.1 .. 0.5), of the forward pass
    // (0.5 .. 0.75) and of the backward pass (0.75 .. 1), the latter counting from the last row.
    const std::vector<float> expected = {
        0.1f,
        0.1f,
        0.1f + 0.4f * 512.0f / 1100.0f,
        0.1f + 0.4f * 1024.0f / 1100.0f,
        0.5f,
        0.5f + 0.25f * 512.0f / 1100.0f,
        0.5f + 0.25f * 1024.0f / 1100.0f,
        0.75f + 0.25f * 75.0f / 1100.0f,
        0.75f + 0.25f * 587.0f / 1100.0f,
        0.75f + 0.25f * 1099.0f / 1100.0f,
    };
    // Exactly these ten reports are expected, no more.
    ASSERT_EQ(sink.fractions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(sink.fractions[i], expected[i]) << "report " << i;
}

TEST_F(EdgeWidthRun, ACancelLeavesTheStage)
{
    make(Rect(Index2(0, 0), Index2(1099, 2)), 5);
    for (int at = 1; at <= 10; ++at) {
        // A sink built with `at` cancels on its at-th report, which it still records. For each of
        // the ten reports, the stage must stop there with NyExCancel and make no further report.
        FailingSink sink(at);
        EXPECT_THROW(run(edgeParameters(2, 1, 5), ProgressScope(&sink, 0.0f, 1.0f)), NyExCancel);
        EXPECT_EQ(int(sink.fractions.size()), at);
    }
}

TEST_F(EdgeWidthRun, AnEmptyDomainZeroesTheWidths)
{
    // Rows 0 to -1 hold no pixels, yet every entry the image has must hold width 0 in channel 2.
    make(Rect(Index2(0, 0), Index2(-1, -1)), 3);
    run(edgeParameters(2, 1, 3));
    for (auto it = image.begin(); it != image.end(); ++it)
        ASSERT_EQ((*it)[2], 0);
}

TEST_F(EdgeWidthRun, RefusesBadSettingsAndMismatchedHills)
{
    make(Rect(Index2(0, 0), Index2(9, 9)), 3);
    // A negative in-focus edge width is refused with std::invalid_argument.
    EXPECT_THROW(run(edgeParameters(-3, 1, 3)), std::invalid_argument);
    // Channel 3 of cell (1, 1) now names best valley 5000, which the hill lists do not match, so
    // run must throw std::logic_error.
    cells(1, 1)[3].bestValley = 5000;
    EXPECT_THROW(run(edgeParameters(2, 1, 3)), std::logic_error);
}
