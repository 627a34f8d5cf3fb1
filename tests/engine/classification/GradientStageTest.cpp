/*
 * Tests GradientStage piece by piece and as a whole, on a three-byte image. Channel 0 holds the
 * peak term, channel 1 the valley term and channel 2 the edge width. prepare allocates the image
 * over the domain grown by two pixels, and the domain view and edge-width array share its pixels.
 * scaleCosts turns cost pairs into bytes, and fillUnwrittenEdge, filterWindow and replicateBorder
 * finish the image. The GradientRun fixture runs the whole stage over random features and
 * hand-made cells with a chosen worker count, and checks bytes, scale, progress, cancellation and
 * failures.
 */
#include "engine/classification/GradientStage.h"

#include "engine/TestImages.h"
#include "engine/classification/GradientFixtures.h"
#include "platform/ProcessorCount.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

using classification::GradientBlocks;
using classification::GradientStage;
using gradienttest::FailingSink;
using gradienttest::HandMadeCells;
using gradienttest::Seg;
using tessel::utility::ByteArray;
using tessel::utility::Index2;
using tessel::utility::Pixel3;
using tessel::utility::Pixel3Array;
using tessel::utility::Pixel6Array;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;
using Updater = GradientStage::Updater;

namespace {

// Used by the NotFinite scale case.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// An image over `domain` grown by the margin, every byte `fill`.
Pixel3Array preparedImage(const Rect &domain, unsigned char fill = 77)
{
    Pixel3Array image;
    Pixel3Array view;
    ByteArray edgeWidth;
    // Only the image is kept, and the view and edge-width array prepared with it are dropped. The
    // fill byte 77 lets tests see which bytes the stage wrote.
    GradientStage::prepare(domain, image, view, edgeWidth);
    image = Pixel3(fill, fill, fill);
    return image;
}

/// A one-channel byte image drawn as rows of values, over (0, 0) .. (rows - 1, columns - 1).
Pixel3Array drawn(const std::vector<std::vector<int>> &rows, int component)
{
    // The width is taken from the first row, so every row must be as long as it.
    Pixel3Array image(int(rows.size()), int(rows[0].size()));
    image = Pixel3(0, 0, 0);
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[0].size()); ++x)
            image(y, x)[component]
                = static_cast<unsigned char>(rows[std::size_t(y)][std::size_t(x)]);
    return image;
}

// Reads channel c over the inclusive rectangle r, row by row, to compare with a drawn table.
std::vector<std::vector<int>> component(const Pixel3Array &image, const Rect &r, int c)
{
    std::vector<std::vector<int>> rows;
    for (int y = r.lbound(0); y <= r.ubound(0); ++y) {
        rows.emplace_back();
        for (int x = r.lbound(1); x <= r.ubound(1); ++x)
            rows.back().push_back(image(y, x)[c]);
    }
    return rows;
}

// Flattens every pixel's three bytes in iteration order, so two images of the same shape compare
// byte for byte.
std::vector<unsigned char> bytesOf(const Pixel3Array &image)
{
    std::vector<unsigned char> bytes;
    for (auto it = image.begin(); it != image.end(); ++it)
        for (int c = 0; c < 3; ++c)
            bytes.push_back((*it)[c]);
    return bytes;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// The image and its views

TEST(GradientPrepare, GrowsTheDomainByTwoAndSharesTheViews)
{
    const Rect domain(Index2(3, 5), Index2(12, 20));
    Pixel3Array image;
    Pixel3Array view;
    ByteArray edgeWidth;
    GradientStage::prepare(domain, image, view, edgeWidth);
    // The image bounds are the domain's minus and plus two: rows 3 .. 12 become 1 .. 14, and
    // columns 5 .. 20 become 3 .. 22.
    EXPECT_EQ(image.lbound(0), 1);
    EXPECT_EQ(image.lbound(1), 3);
    EXPECT_EQ(image.ubound(0), 14);
    EXPECT_EQ(image.ubound(1), 22);
    EXPECT_EQ(view.lbound(0), 3);
    EXPECT_EQ(view.ubound(1), 20);
    EXPECT_EQ(edgeWidth.lbound(1), 5);
    EXPECT_EQ(edgeWidth.ubound(0), 12);
    // A write through the image shows in the view and, as channel 2, in the edge-width array, so
    // all three share the pixels.
    image(7, 9) = Pixel3(1, 2, 3);
    EXPECT_EQ(view(7, 9)[1], 2);
    EXPECT_EQ(edgeWidth(7, 9), 3);

    // The same extent elsewhere keeps the pixels; another extent reallocates.
    const Pixel3 *pixels = image.data();
    // Rows 0 .. 9 and columns 0 .. 15 have the same 10 x 16 extent as the first domain, so the
    // pixel memory is reused and only rebased to -2.
    GradientStage::prepare(Rect(Index2(0, 0), Index2(9, 15)), image, view, edgeWidth);
    EXPECT_EQ(image.data(), pixels);
    EXPECT_EQ(image.lbound(0), -2);
    // One more column gives 17 + 4 = 21 image columns.
    GradientStage::prepare(Rect(Index2(0, 0), Index2(9, 16)), image, view, edgeWidth);
    EXPECT_EQ(image.extent(1), 21);
}

TEST(GradientPrepare, AnEmptyDomainLeavesTheViewsEmpty)
{
    Pixel3Array image;
    Pixel3Array view;
    ByteArray edgeWidth;
    // An empty domain still grows to a 4 x 4 image over rows and columns -2 .. 1, while both views
    // have no elements.
    GradientStage::prepare(Rect(Index2(0, 0), Index2(-1, -1)), image, view, edgeWidth);
    EXPECT_EQ(image.numElements(), 16);
    EXPECT_EQ(view.numElements(), 0);
    EXPECT_EQ(edgeWidth.numElements(), 0);
    // An upper column of INT_MAX cannot be grown by two, so prepare refuses it.
    EXPECT_THROW(
        GradientStage::prepare(Rect(Index2(0, 0), Index2(5, 2147483647)), image, view, edgeWidth),
        std::invalid_argument);
}

// ------------------------------------------------------------------------------------------------
// Byte scale

namespace {

// One row of cost pairs, the scale scaleCosts must return, and the bytes expected in channels 0
// and 1 for each entry.
struct ScaleCase
{
    const char *name;
    std::vector<Updater::CostPair> costs; ///< one row of entries
    float scale;
    std::vector<int> peakBytes;
    std::vector<int> valleyBytes;
};

GLIM_CASE_NAME(ScaleCase, name);

class ByteScale : public ::testing::TestWithParam<ScaleCase>
{
};

} // namespace

TEST_P(ByteScale, MapsTheLowestValleyTo0AndTheHighestPeakTo255)
{
    const ScaleCase &c = GetParam();
    Updater::CostPairArray costs(1, int(c.costs.size()));
    for (int x = 0; x < int(c.costs.size()); ++x)
        costs(0, x) = c.costs[std::size_t(x)];
    // The image is one row and one column larger than the costs and filled with 9, to show that
    // only pixels with a cost entry are written and that channel 2 is kept.
    Pixel3Array image(2, int(c.costs.size()) + 1);
    image = Pixel3(9, 9, 9);
    EXPECT_FLOAT_EQ(GradientStage::scaleCosts(costs, image), c.scale);
    EXPECT_TRUE(std::isfinite(c.scale));
    for (int x = 0; x < int(c.costs.size()); ++x) {
        EXPECT_EQ(image(0, x)[0], c.peakBytes[std::size_t(x)]) << "entry " << x;
        EXPECT_EQ(image(0, x)[1], c.valleyBytes[std::size_t(x)]) << "entry " << x;
        EXPECT_EQ(image(0, x)[2], 9) << "entry " << x;
    }
    // Only the entries of the cost array are written.
    EXPECT_EQ(image(1, 0)[0], 9);
    EXPECT_EQ(image(0, int(c.costs.size()))[0], 9);
}

// The span runs from the lowest finite valley cost to the highest finite peak cost. When it is
// empty or inverted the scale is 1, and each byte is the cost minus the lowest valley, clamped to
// 0 .. 255. In Inverted the lowest valley is 5 and the highest peak 2, so peaks 1 and 2 clamp to 0
// and valley 7 gives 2. In NotFinite the finite costs give lo 0 and hi 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ByteScale,
    ::testing::Values(
        ScaleCase {"AllEqual", {{2.5f, 2.5f}, {2.5f, 2.5f}}, 1.0f, {0, 0}, {0, 0}},
        // lo1 = 0, hi0 = 3: scale 255.99 / 3; 1 -> 85.33, 2 -> 170.66, 3 -> 255.99.
        ScaleCase {"Span",
                   {{1.0f, 0.0f}, {3.0f, 2.0f}, {2.0f, 1.0f}},
                   255.99f / 3.0f,
                   {85, 255, 170},
                   {0, 170, 85}},
        // Negative costs shift with the lowest valley; 255.99 / 2 + 0.005 is 128.
        ScaleCase {
            "Shifted", {{-1.0f, -2.0f}, {0.0f, -1.0f}}, 255.99f / 2.0f, {128, 255}, {0, 128}},
        // Costs that are not finite stay out of the span and are clamped to the byte range.
        ScaleCase {"NotFinite",
                   {{1.0f, -kInfinity}, {kInfinity, 0.0f}, {2.0f, std::nanf("")}},
                   255.99f / 2.0f,
                   {128, 255, 255},
                   {0, 0, 0}},
        // Valley costs above every peak cost (never from the stage) still give bytes.
        ScaleCase {"Inverted", {{1.0f, 5.0f}, {2.0f, 7.0f}}, 1.0f, {0, 0}, {0, 2}}),
    [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------------------------------------------
// The last row and column, the 2 x 2 filters and the border

TEST(GradientEdge, TheLastRowAndColumnRepeatTheirNeighbours)
{
    // Row 2 and column 2 are the unwritten edge. After the call they hold the values of row 1 and
    // column 1, and the corner (2, 2) holds those of (1, 1), in channels 0 and 1.
    Pixel3Array image = drawn({{1, 2, 0}, {3, 4, 0}, {0, 0, 0}}, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            image(y, x)[1] = image(y, x)[0] + 10;
    image(2, 2)[2] = 55;
    GradientStage::fillUnwrittenEdge(image, Rect(Index2(0, 0), Index2(2, 2)));
    EXPECT_EQ(component(image, Rect(Index2(0, 0), Index2(2, 2)), 0),
              (std::vector<std::vector<int>> {{1, 2, 2}, {3, 4, 4}, {3, 4, 4}}));
    // Channel 1 of the corner copies (1, 1), which is 4 + 10.
    EXPECT_EQ(image(2, 2)[1], 14);
    EXPECT_EQ(image(2, 2)[2], 55); // the edge width is not touched
}

TEST(GradientFilters, TakeTheMaximumAndMinimumOverTheWindowEndingAtThePixel)
{
    // Each pixel (y, x) takes the maximum (channel 0) or minimum (channel 1) over rows y - 1 .. y
    // and columns x - 1 .. x, in place, so results start one row and column inside the domain. For
    // example, (1, 2) sees 1, 9, 8 and 0, and gets 9 and 0.
    const std::vector<std::vector<int>> values = {
        {5, 1, 9, 2},
        {3, 8, 0, 7},
        {6, 4, 2, 1},
    };
    const Rect domain(Index2(0, 0), Index2(2, 3));
    Pixel3Array image = drawn(values, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image(y, x)[1] = image(y, x)[0];
    GradientStage::filterWindow(image, domain, GradientStage::kPeakTerm,
                                GradientStage::Window::Maximum);
    GradientStage::filterWindow(image, domain, GradientStage::kValleyTerm,
                                GradientStage::Window::Minimum);
    const Rect produced(Index2(1, 1), Index2(2, 3));
    EXPECT_EQ(component(image, produced, 0),
              (std::vector<std::vector<int>> {{8, 9, 9}, {8, 8, 7}}));
    EXPECT_EQ(component(image, produced, 1),
              (std::vector<std::vector<int>> {{1, 0, 0}, {3, 0, 0}}));
}

TEST(GradientBorder, RepeatsTheNearestSourcePixel)
{
    // Rows -2 .. 4 and columns -2 .. 5 surround a 3 x 3 source at rows 0 .. 2 and columns 1 .. 3.
    // Every pixel outside it, corners included, must equal the source pixel at its clamped
    // coordinates: (-2, 5) copies (0, 3).
    Pixel3Array image(Index2(7, 8));
    image.reindexSelf(Index2(-2, -2));
    image = Pixel3(0, 0, 0);
    const Rect source(Index2(0, 1), Index2(2, 3));
    for (int y = 0; y <= 2; ++y)
        for (int x = 1; x <= 3; ++x)
            image(y, x) = Pixel3(static_cast<unsigned char>(10 * y + x),
                                 static_cast<unsigned char>(100 + 10 * y + x), 0);
    GradientStage::replicateBorder(image, source, 0, 2);
    for (int y = -2; y <= 4; ++y) {
        for (int x = -2; x <= 5; ++x) {
            const int sy = std::clamp(y, 0, 2);
            const int sx = std::clamp(x, 1, 3);
            EXPECT_EQ(image(y, x)[0], 10 * sy + sx) << y << ", " << x;
            EXPECT_EQ(image(y, x)[1], 100 + 10 * sy + sx) << y << ", " << x;
            EXPECT_EQ(image(y, x)[2], 0) << y << ", " << x;
        }
    }
}

// ------------------------------------------------------------------------------------------------
// The whole stage

namespace {

// Pixels per cell side. The cell grid is the domain's bounds divided by 4.
constexpr int kResolution = 4;

/// A feature image with hand-made hills over its cell grid.
class GradientRun : public ::testing::Test
{
protected:
    // run sets a process-wide worker count, and setting the override back to 0 keeps it from
    // carrying over into later tests.
    void TearDown() override { platform::ProcessorCount::setOverride(0); }

    // Builds random features (seed 3) over rows x columns placed at `origin`, the domain they
    // cover, and random hills (seed 11) over that domain's cell grid. Each test calls it first.
    void make(int rows, int columns, Index2 origin = Index2(0, 0))
    {
        features.reference(testimages::randomFeatures(rows, columns, 3u));
        features.reindexSelf(origin);
        domain = tessel::utility::domainOf(features);
        made = gradienttest::randomCells(gradienttest::cellGrid(domain, kResolution), 11u);
    }

    Updater::Inputs inputs() const
    {
        return Updater::Inputs {features, made.cells, made.hills, kResolution};
    }

    /// Runs the stage with `threads` workers; returns the byte scale.
    float run(int threads, Pixel3Array &image, ProgressScope scope = ProgressScope())
    {
        // Each call prepares a fresh image and fresh blocks, so two runs in one test share nothing
        // but the inputs.
        platform::ProcessorCount::setOverride(threads);
        image.reference(preparedImage(domain));
        GradientBlocks blocks;
        return GradientStage::run(inputs(), domain, blocks, image, scope);
    }

    Pixel6Array features;
    Rect domain;
    HandMadeCells made;
};

} // namespace

TEST_F(GradientRun, GivesTheSameBytesWithOneAndEightWorkers)
{
    // A nonzero origin and 300 rows give several blocks over offset coordinates for eight workers
    // to share.
    make(300, 170, Index2(5, 9));
    Pixel3Array one;
    Pixel3Array eight;
    const float scaleOne = run(1, one);
    const float scaleEight = run(8, eight);
    EXPECT_EQ(scaleOne, scaleEight);
    EXPECT_EQ(bytesOf(one), bytesOf(eight));
    // The costs vary: both ends of the byte range are used.
    int lowest = 255;
    int highest = 0;
    for (auto it = one.begin(); it != one.end(); ++it) {
        lowest = std::min(lowest, int((*it)[1]));
        highest = std::max(highest, int((*it)[0]));
    }
    // The scale sends the lowest valley cost to 0 and the highest peak cost to 255, so both ends
    // appear once the costs differ.
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 255);
}

TEST_F(GradientRun, KeepsThePeakTermAtOrAboveTheValleyTermAndFillsTheBorder)
{
    make(70, 90);
    Pixel3Array image;
    run(4, image);
    // The 2 x 2 filters write from one row and column inside the domain. Everything else, in the
    // domain and in the two-pixel margin, must repeat its nearest produced pixel.
    const Rect produced(domain.lbound() + 1, domain.ubound());
    for (int y = image.lbound(0); y <= image.ubound(0); ++y) {
        for (int x = image.lbound(1); x <= image.ubound(1); ++x) {
            ASSERT_GE(image(y, x)[0], image(y, x)[1]) << y << ", " << x;
            ASSERT_EQ(image(y, x)[2], 77) << "the edge width is another stage's";
            const int sy = std::clamp(y, produced.lbound(0), produced.ubound(0));
            const int sx = std::clamp(x, produced.lbound(1), produced.ubound(1));
            ASSERT_EQ(image(y, x)[0], image(sy, sx)[0]) << y << ", " << x;
            ASSERT_EQ(image(y, x)[1], image(sy, sx)[1]) << y << ", " << x;
        }
    }
}

TEST_F(GradientRun, EqualCostsEverywhereGiveScaleOneAndZeroBytes)
{
    make(40, 50);
    // Constant features put every 2 x 2 block on the single value 90, bin 5 at shift 4, in the
    // hill past the valley at bin 4.
    features = tessel::utility::Pixel6(90);
    // Every cell alike, so that a constant image costs the same everywhere.
    HandMadeCells alike;
    // alike's cells start at index 0, which matches the grid of a domain at the origin.
    alike.cells.resize(made.cells.extent(0), made.cells.extent(1));
    for (auto it = alike.cells.begin(); it != alike.cells.end(); ++it)
        for (int k = 0; k < 6; ++k)
            gradienttest::addHills((*it)[k], alike.hills[std::size_t(k)],
                                   {{4, 300, 100, 20}, {Seg::Hill::kNoValley, 100}});
    // HandMadeCells' assignment makes made.cells refer to alike's array instead of copying into
    // made's old extent.
    made = alike;
    Pixel3Array image;
    // Every cost is equal, so the span is empty: the scale is 1, and each byte is the cost minus
    // the lowest valley, which is 0.
    EXPECT_EQ(run(8, image), 1.0f);
    for (auto it = image.begin(); it != image.end(); ++it)
        ASSERT_EQ(int((*it)[0]) + int((*it)[1]), 0);
}

TEST_F(GradientRun, WithoutHillsEveryByteIsZero)
{
    make(40, 50);
    // With empty lists and empty hill ranges every corner reads as empty hills, as in
    // AHistogramWithoutHillsReadsAsAnEmptyHill. So every cost is the same and the bytes are again
    // 0.
    made.hills = gradienttest::HillLists();
    for (auto it = made.cells.begin(); it != made.cells.end(); ++it)
        for (int k = 0; k < 6; ++k)
            (*it)[k].firstHill = (*it)[k].endHill = 0, (*it)[k].bestValley = -1;
    Pixel3Array image;
    EXPECT_EQ(run(8, image), 1.0f);
    for (auto it = image.begin(); it != image.end(); ++it)
        ASSERT_EQ(int((*it)[0]) + int((*it)[1]), 0);
}

namespace {

struct ThinCase
{
    const char *name;
    int rows;
    int columns;
};
GLIM_CASE_NAME(ThinCase, name);

class GradientThinImages : public GradientRun, public ::testing::WithParamInterface<ThinCase>
{
};

} // namespace

TEST_P(GradientThinImages, GiveScaleOneAndAnAllZeroImage)
{
    // One row or column holds no 2 x 2 block. The stage then returns scale 1 and zeroes every
    // byte, the edge-width channel included, where the 77 of preparedImage would otherwise remain.
    make(GetParam().rows, GetParam().columns);
    Pixel3Array image;
    EXPECT_EQ(run(8, image), 1.0f);
    for (auto it = image.begin(); it != image.end(); ++it)
        ASSERT_EQ(int((*it)[0]) + int((*it)[1]) + int((*it)[2]), 0);
}

INSTANTIATE_TEST_SUITE_P(OneRowOrColumn, GradientThinImages,
                         ::testing::Values(ThinCase {"1x40", 1, 40}, ThinCase {"40x1", 40, 1},
                                           ThinCase {"1x1", 1, 1}, ThinCase {"empty", 0, 0}));

TEST_F(GradientRun, ReportsFromStartToFinishWithinItsScope)
{
    make(200, 30);
    FailingSink sink;
    Pixel3Array image;
    // The block fractions divide by 199, the upper row minus the lower one, and a single worker
    // keeps the order of the reports fixed.
    run(1, image, ProgressScope(&sink, 0.0f, 1.0f));
    // 0.1, four blocks between 0.1 and 0.6, then 0.8 and 0.9.
    const std::vector<float> expected = {0.1f,
                                         0.1f,
                                         0.1f + 0.5f * 64.0f / 199.0f,
                                         0.1f + 0.5f * 128.0f / 199.0f,
                                         0.1f + 0.5f * 192.0f / 199.0f,
                                         0.8f,
                                         0.9f};
    ASSERT_EQ(sink.fractions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(sink.fractions[i], expected[i]) << "report " << i;
}

namespace {

// The parameter is the report number, counted from 1, at which the sink throws NyExCancel.
class GradientCancel : public GradientRun, public ::testing::WithParamInterface<int>
{
};

} // namespace

TEST_P(GradientCancel, StopsTheWorkersAndRethrowsAfterTheJoin)
{
    // 700 rows span 699, so blocks start at rows 0, 64, .., 640. That makes eleven blocks with
    // reports 2 to 12, after report 1 and before reports 13 and 14.
    make(700, 60);
    FailingSink sink(GetParam());
    Pixel3Array image;
    EXPECT_THROW(run(8, image, ProgressScope(&sink, 0.0f, 1.0f)), NyExCancel);
    // No block is handed out after the cancel.
    EXPECT_EQ(int(sink.fractions.size()), GetParam());
}

// Before the workers, on the first blocks, in the middle, on the last block, in the filters.
INSTANTIATE_TEST_SUITE_P(AtReport, GradientCancel, ::testing::Values(1, 2, 3, 6, 12, 13, 14));

TEST_F(GradientRun, AFailingSinkInAWorkerBecomesTheFailureMessage)
{
    make(300, 60);
    // A non-cancel exception thrown from the fourth report, inside a worker, reaches the caller as
    // a const char * message rather than as the runtime_error itself.
    FailingSink sink(4, [] { throw std::runtime_error("sink broke"); });
    Pixel3Array image;
    try {
        run(8, image, ProgressScope(&sink, 0.0f, 1.0f));
        FAIL() << "no exception";
    } catch (const char *message) {
        EXPECT_STREQ(message, "Unhandled exception in worker thread.");
    }
}

TEST_F(GradientRun, RefusesHillListsThatDoNotMatch)
{
    make(30, 30);
    // Cutting channel 2's list back to the null hill leaves the cells' hill ranges past its end.
    // The run rejects that with logic_error before doing any work.
    made.hills[2].resize(1);
    Pixel3Array image;
    EXPECT_THROW(run(8, image), std::logic_error);
}
