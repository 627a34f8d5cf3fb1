#include "engine/classification/FeaturePass.h"
#include "engine/classification/Segmentation.h"
#include "platform/ProcessorCount.h"

#include "engine/TestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

using Seg = classification::Segmentation<6, 0>;
using Histogram1D = Seg::Histogram1D;
using tessel::utility::Index2;
using tessel::utility::Pixel6Array;
using tessel::utility::ProgressScope;

namespace {

Seg::Parameters histogramParameters(int colourBits, int interpolation, int resolution, int overlap)
{
    Seg::Parameters p;
    p.colourBits = colourBits;
    p.featureTol = 1.05f;
    p.imageTol = 2.0f;
    p.focus = 0.0f;
    p.reserved7 = 0.0f;
    p.interpolation = interpolation;
    p.resolution = resolution;
    p.overlap = overlap;
    p.histogramMode = 4;
    p.inFocusEdgeWidth = 2;
    return p;
}

Histogram1D histogramOf(int min, int max, int bits, const std::vector<int> &bins)
{
    Histogram1D h;
    h.setRange(min, max, bits, 0);
    EXPECT_EQ(h.bins.extent(0), int(bins.size()));
    for (int i = 0; i < int(bins.size()); ++i)
        h.bins(h.firstBin() + i) = bins[std::size_t(i)];
    return h;
}

std::vector<int> binsOf(const Histogram1D &h)
{
    std::vector<int> bins;
    for (int b = h.bins.lbound(0); b <= h.bins.ubound(0); ++b)
        bins.push_back(h.bins(b));
    return bins;
}

const Seg &updated(Seg &segmentation, const Pixel6Array &features, const Seg::Parameters &p)
{
    segmentation.setInput(features);
    segmentation.parameters() = p;
    segmentation.update(ProgressScope());
    return segmentation;
}

Pixel6Array constantFeatures(int rows, int columns, unsigned char value)
{
    Pixel6Array features(rows, columns);
    features = tessel::utility::Pixel6(value);
    return features;
}

/// A one-block image: the 2 x 2 values (a, b / c, d) in every channel.
Pixel6Array block(int a, int b, int c, int d)
{
    Pixel6Array features(2, 2);
    features(0, 0) = tessel::utility::Pixel6(static_cast<unsigned char>(a));
    features(0, 1) = tessel::utility::Pixel6(static_cast<unsigned char>(b));
    features(1, 0) = tessel::utility::Pixel6(static_cast<unsigned char>(c));
    features(1, 1) = tessel::utility::Pixel6(static_cast<unsigned char>(d));
    return features;
}

// ---- Reference: cell histograms straight from their definition ---------------------------------

/// Adds the interval [l, h] with total weight w: every value carries (w 2^s / max(h - l, 1)) / 2^s,
/// a bin receives (number of its values in the interval * q) >> s; fast: w / max(bins - 1, 1)
/// in each bin touched.
void addInterval(Histogram1D &h, int l, int high, int w, bool fast)
{
    const int s = h.shift;
    const int blow = l >> s;
    const int bhigh = high >> s;
    if (fast) {
        for (int b = blow; b <= bhigh; ++b)
            h.bins(b) += w / std::max(bhigh - blow, 1);
        return;
    }
    const long long q = (static_cast<long long>(w) << s) / std::max(high - l, 1);
    for (int b = blow; b <= bhigh; ++b) {
        const int from = std::max(l, b << s);
        const int to = std::min(high, ((b + 1) << s) - 1);
        h.bins(b) += int(((to - from + 1) * q) >> s);
    }
}

Histogram1D referenceRawCell(const Pixel6Array &f, int k, int gi, int gj, const Seg::Parameters &p)
{
    const int res = p.resolution;
    const int y0 = std::max(f.lbound(0), gi * res);
    const int y1 = std::min(f.ubound(0), (gi + 1) * res); // excluded
    const int x0 = std::max(f.lbound(1), gj * res);
    const int x1 = std::min(f.ubound(1), (gj + 1) * res); // excluded
    Histogram1D h;
    if (y0 >= y1 || x0 >= x1) {
        // No block: flat over the cell's own pixels.
        int lo = 255;
        int hi = 0;
        for (int y = y0; y <= std::min(f.ubound(0), (gi + 1) * res - 1); ++y)
            for (int x = x0; x <= std::min(f.ubound(1), (gj + 1) * res - 1); ++x) {
                lo = std::min(lo, int(f(y, x)(k)));
                hi = std::max(hi, int(f(y, x)(k)));
            }
        h.setRange(lo, hi, p.colourBits, 0);
        h.bins = 1024 / h.bins.extent(0);
        return h;
    }
    int lo = 255;
    int hi = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            lo = std::min(lo, int(f(y, x)(k)));
            hi = std::max(hi, int(f(y, x)(k)));
        }
    h.setRange(lo, hi, p.colourBits, 0);
    h.bins = 0;
    const bool fast = p.interpolation == 1 || p.interpolation == 3;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            std::vector<int> v = {f(y, x)(k), f(y, x + 1)(k), f(y + 1, x)(k), f(y + 1, x + 1)(k)};
            std::sort(v.begin(), v.end());
            if (p.interpolation <= 1) {
                addInterval(h, v[0], v[3], 1024, fast);
            } else {
                addInterval(h, v[0], (v[1] + v[2]) / 2, 512, fast);
                addInterval(h, (v[1] + v[2] + 1) / 2, v[3], 512, fast);
            }
        }
    }
    return h;
}

/// Window sums by plain repeated merging, border cells copying the nearest full window, then
/// bins divided by their width with the end bins raised to 1.
Histogram1D referenceCell(const Pixel6Array &f, int k, int gi, int gj, const Seg::Parameters &p)
{
    const Index2 glo(f.lbound(0) / p.resolution, f.lbound(1) / p.resolution);
    const Index2 ghi(f.ubound(0) / p.resolution, f.ubound(1) / p.resolution);
    Index2 start;
    Index2 width;
    const Index2 at(gi, gj);
    for (int axis = 0; axis < 2; ++axis) {
        const int extent = ghi(axis) - glo(axis) + 1;
        const int w = std::min(2 * p.overlap + 1, extent);
        const int rel = std::clamp(at(axis) - glo(axis), w / 2, extent - 1 - (w - 1 - w / 2));
        start(axis) = glo(axis) + rel - w / 2;
        width(axis) = w;
    }
    Histogram1D sum = referenceRawCell(f, k, start(0), start(1), p);
    for (int i = start(0); i < start(0) + width(0); ++i) {
        for (int j = start(1); j < start(1) + width(1); ++j) {
            if (i == start(0) && j == start(1))
                continue;
            Histogram1D merged;
            Seg::mergeHistograms(merged, sum, referenceRawCell(f, k, i, j, p), p.colourBits, 0);
            sum = merged;
        }
    }
    for (int b = sum.firstBin(); b <= sum.lastBin(); ++b)
        sum.bins(b) >>= sum.shift;
    sum.bins(sum.firstBin()) = std::max(sum.bins(sum.firstBin()), 1);
    sum.bins(sum.lastBin()) = std::max(sum.bins(sum.lastBin()), 1);
    return sum;
}

} // namespace

// ---- Ranges and merging
// ---------------------------------------------------------------------------

TEST(Histogram1D, DefaultIsOneEmptyBinAtZero)
{
    const Histogram1D h;
    EXPECT_EQ(h.min, 0);
    EXPECT_EQ(h.max, 0);
    EXPECT_EQ(h.shift, 0);
    EXPECT_EQ(h.firstHill, 0);
    EXPECT_EQ(h.endHill, 0);
    EXPECT_EQ(binsOf(h), std::vector<int> {0});
}

TEST(Histogram1D, SetRangeChoosesTheBinWidth)
{
    struct Case
    {
        int min, max, bits, minShift;
        int shift, first, last;
    };
    const Case cases[] = {
        {0, 255, 4, 0, 4, 0, 15}, // logb(255) = 7: 7 - 4 + 1
        {3, 3, 4, 0, 0, 3, 3}, // spread 0 counts as 1
        {3, 4, 0, 0, 1, 1, 2}, // spread 1: shift max(1 - bits, 0)
        {3, 4, 1, 0, 0, 3, 4},    {10, 200, 8, 0, 0, 10, 200},
        {10, 200, 2, 0, 6, 0, 3}, // at most 2^2 + 1 bins
        {40, 47, 2, 3, 3, 5, 5}, // minShift wins
    };
    for (const Case &c : cases) {
        Histogram1D h;
        h.setRange(c.min, c.max, c.bits, c.minShift);
        EXPECT_EQ(h.shift, c.shift) << c.min << ".." << c.max << " bits " << c.bits;
        EXPECT_EQ(h.bins.lbound(0), c.first);
        EXPECT_EQ(h.bins.ubound(0), c.last);
        EXPECT_LE(h.bins.extent(0), (1 << c.bits) + 1);
    }
    Histogram1D h;
    EXPECT_THROW(h.setRange(5, 4, 2, 0), std::invalid_argument);
    EXPECT_THROW(h.setRange(0, 4, -1, 0), std::invalid_argument);
}

TEST(Histogram1D, CopiesAreDeep)
{
    Histogram1D a = histogramOf(0, 2, 8, {1, 2, 3});
    Histogram1D b(a);
    Histogram1D c;
    c = a;
    a.bins(1) = 99;
    EXPECT_EQ(binsOf(b), (std::vector<int> {1, 2, 3}));
    EXPECT_EQ(binsOf(c), (std::vector<int> {1, 2, 3}));
    EXPECT_EQ(c.bins.lbound(0), 0);
}

// Default and finished histograms take their bins from blocks they share with others; each must
// still own its bins: writing one histogram's bins never shows in another's.
TEST(Histogram1D, EveryHistogramOwnsItsBins)
{
    std::vector<Histogram1D> defaults(300);
    Seg segmentation;
    updated(segmentation, testimages::randomFeatures(40, 45, 9u), histogramParameters(4, 0, 1, 1));
    const Seg::CellHistogramArray &cells = segmentation.cellHistograms();
    std::vector<Histogram1D *> all;
    for (Histogram1D &h : defaults)
        all.push_back(&h);
    for (int gi = cells.lbound(0); gi <= cells.ubound(0); ++gi)
        for (int gj = cells.lbound(1); gj <= cells.ubound(1); ++gj)
            for (int k = 0; k < 6; ++k)
                all.push_back(const_cast<Histogram1D *>(&cells(gi, gj)(k)));

    for (std::size_t i = 0; i < all.size(); ++i)
        all[i]->bins = int(i);
    for (std::size_t i = 0; i < all.size(); ++i)
        ASSERT_TRUE(blitz::all(all[i]->bins == int(i))) << "histogram " << i;
    Histogram1D copy(*all.back());
    all.back()->bins = -1;
    EXPECT_TRUE(blitz::all(copy.bins == int(all.size() - 1)));
}

TEST(MergeHistograms, SameShiftAddsByBinAndZeroesTheGap)
{
    const Histogram1D a = histogramOf(2, 4, 8, {1, 2, 3});
    const Histogram1D b = histogramOf(7, 8, 8, {10, 20});
    Histogram1D r;
    Seg::mergeHistograms(r, a, b, 8, 0);
    EXPECT_EQ(r.min, 2);
    EXPECT_EQ(r.max, 8);
    EXPECT_EQ(binsOf(r), (std::vector<int> {1, 2, 3, 0, 0, 10, 20}));
}

TEST(MergeHistograms, CoarserResultRebinsBothInputs)
{
    // bits 2: a (0..3) keeps shift 0; b (8..15) has shift 1; the union 0..15 has shift 2.
    const Histogram1D a = histogramOf(0, 3, 2, {1, 2, 3, 4});
    const Histogram1D b = histogramOf(8, 15, 2, {5, 6, 7, 8});
    ASSERT_EQ(a.shift, 0);
    ASSERT_EQ(b.shift, 1);
    Histogram1D r;
    Seg::mergeHistograms(r, a, b, 2, 0);
    EXPECT_EQ(r.shift, 2);
    EXPECT_EQ(binsOf(r), (std::vector<int> {10, 0, 11, 15}));
    // Merging is a sum: the order does not matter.
    Histogram1D s;
    Seg::mergeHistograms(s, b, a, 2, 0);
    EXPECT_EQ(binsOf(s), binsOf(r));
    EXPECT_THROW(Seg::mergeHistograms(r, r, a, 2, 0), std::invalid_argument);
}

// ---- Filling cells ------------------------------------------------------------------------------

TEST(HistogramStage, ConstantBlocksGiveOneBinOf1024PerPixel)
{
    // 4 x 4 image, resolution 2: cell (0, 0) has four blocks; cell (1, 1) only the block at
    // (2, 2), because the last row and column are never a block's top-left pixel.
    for (int mode : {0, 1}) {
        Seg segmentation;
        updated(segmentation, constantFeatures(4, 4, 77), histogramParameters(4, mode, 2, 0));
        const Histogram1D &full = segmentation.cellHistograms()(0, 0)(3);
        EXPECT_EQ(full.min, 77);
        EXPECT_EQ(full.max, 77);
        EXPECT_EQ(full.shift, 0);
        EXPECT_EQ(binsOf(full), std::vector<int> {4 * 1024});
        EXPECT_EQ(binsOf(segmentation.cellHistograms()(1, 1)(3)), std::vector<int> {1024});
        EXPECT_EQ(binsOf(segmentation.cellHistograms()(0, 1)(3)), std::vector<int> {2 * 1024});
    }
}

TEST(HistogramStage, IntervalsOfWidthZeroAndOne)
{
    // The per-value weight divides by max(h - l, 1), so an interval of width 1 carries twice the
    // weight of one of width 0. Median: sorted 10, 10, 11, 11 gives [10, 10] and [11, 11].
    struct Case
    {
        int mode;
        std::vector<int> values;
        std::vector<int> bins;
    };
    const Case cases[] = {
        {0, {10, 10, 10, 10}, {1024}},       {1, {10, 10, 10, 10}, {1024}},
        {0, {10, 11, 11, 10}, {1024, 1024}}, {1, {10, 11, 11, 10}, {1024, 1024}},
        {2, {10, 10, 10, 10}, {1024}},       {3, {10, 10, 10, 10}, {1024}},
        {2, {10, 11, 11, 10}, {512, 512}},   {3, {10, 11, 11, 10}, {512, 512}},
    };
    for (const Case &c : cases) {
        Seg segmentation;
        updated(segmentation, block(c.values[0], c.values[1], c.values[2], c.values[3]),
                histogramParameters(8, c.mode, 2, 0));
        EXPECT_EQ(binsOf(segmentation.cellHistograms()(0, 0)(0)), c.bins) << "mode " << c.mode;
    }
}

TEST(HistogramStage, ExactAndFastSpreadOverWideBins)
{
    // Values 0 and 100 with colourBits 2: shift 5, bins 0..3. Exact: q = 32768 / 100 = 327 for
    // the full bins; bin 3 holds values 96..100: 5 * 327 >> 5 = 51. Divided by the width 32:
    // 10, 10, 10, 1. Fast: 1024 / 3 = 341 in each bin, 10 after division.
    Seg exact;
    updated(exact, block(0, 100, 0, 100), histogramParameters(2, 0, 2, 0));
    const Histogram1D &h = exact.cellHistograms()(0, 0)(1);
    EXPECT_EQ(h.shift, 5);
    EXPECT_EQ(binsOf(h), (std::vector<int> {10, 10, 10, 1}));
    Seg fast;
    updated(fast, block(0, 100, 0, 100), histogramParameters(2, 1, 2, 0));
    EXPECT_EQ(binsOf(fast.cellHistograms()(0, 0)(1)), (std::vector<int> {10, 10, 10, 10}));
}

TEST(HistogramStage, ColourBitsFourOverTheFullRangeGivesSixteenBins)
{
    Seg segmentation;
    updated(segmentation, block(0, 255, 128, 30), histogramParameters(4, 0, 2, 0));
    const Histogram1D &h = segmentation.cellHistograms()(0, 0)(2);
    EXPECT_EQ(h.shift, 4);
    EXPECT_EQ(h.bins.extent(0), 16);
}

TEST(HistogramStage, CellsWithoutBlocksAreFlatOverTheirOwnPixels)
{
    // 5 rows, resolution 2: cell row 2 holds only the image's last row, which starts no block.
    Pixel6Array features = testimages::randomFeatures(5, 4, 3u);
    Seg segmentation;
    const Seg::Parameters p = histogramParameters(3, 0, 2, 0);
    updated(segmentation, features, p);
    const Histogram1D &flat = segmentation.cellHistograms()(2, 1)(0);
    const int lo = std::min(features(4, 2)(0), features(4, 3)(0));
    const int hi = std::max(features(4, 2)(0), features(4, 3)(0));
    EXPECT_EQ(flat.min, lo);
    EXPECT_EQ(flat.max, hi);
    for (int b = flat.firstBin(); b <= flat.lastBin(); ++b)
        EXPECT_EQ(flat.bins(b), std::max((1024 / flat.bins.extent(0)) >> flat.shift, 1));

    // A single-row image has no block anywhere and still gets histograms.
    Seg thin;
    updated(thin, testimages::randomFeatures(1, 9, 4u), p);
    EXPECT_EQ(thin.cellHistograms().extent(1), 5);
}

TEST(HistogramStage, DegenerateInputsAndExtremeSettingsStillGiveHistograms)
{
    struct Case
    {
        int rows;
        int columns;
        int resolution;
        int overlap;
        int colourBits;
    };
    const Case cases[] = {
        {0, 0, 3, 1, 4}, // no pixels: one flat cell at [0, 0]
        {1, 1, 3, 1, 4}, // one pixel, no block
        {7, 9, 2147483647, 1, 4}, // one cell whatever the image
        {7, 9, 2, 2147483647, 4}, // a window wider than any grid
        {7, 9, 2, 1, 1000}, // more bits than byte values need
        {7, 9, 1, 0, 0}, // at most two bins
    };
    for (const Case &c : cases) {
        Seg segmentation;
        updated(segmentation, testimages::randomFeatures(c.rows, c.columns, 5u),
                histogramParameters(c.colourBits, 0, c.resolution, c.overlap));
        const Seg::CellHistogramArray &cells = segmentation.cellHistograms();
        ASSERT_GT(cells.numElements(), 0);
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            for (int k = 0; k < 6; ++k) {
                const Histogram1D &h = (*it)(k);
                EXPECT_LE(h.bins.extent(0), std::min(1 << std::min(c.colourBits, 8), 256) + 1);
                EXPECT_GE(h.bins(h.firstBin()), 1);
                EXPECT_GE(h.bins(h.lastBin()), 1);
            }
        }
    }
}

TEST(HistogramStage, BinsSaturateInsteadOfOverflowing)
{
    // 1449 x 1449 blocks of one value in a single cell weigh 1024 each: more than an int holds.
    Seg segmentation;
    updated(segmentation, constantFeatures(1450, 1450, 9), histogramParameters(4, 0, 2000, 0));
    EXPECT_EQ(binsOf(segmentation.cellHistograms()(0, 0)(5)), std::vector<int> {2147483647});
}

// ---- Whole stage against the reference
// -------------------------------------------------------------

class HistogramStageAgainstReference
    : public ::testing::TestWithParam<std::tuple<int, int, int, int>>
{
};

TEST_P(HistogramStageAgainstReference, EveryCellOfEveryChannel)
{
    const Seg::Parameters p = histogramParameters(std::get<0>(GetParam()), std::get<1>(GetParam()),
                                                  std::get<2>(GetParam()), std::get<3>(GetParam()));
    Pixel6Array features = testimages::randomFeatures(26, 37, 11u);
    features.reindexSelf(Index2(4, 6));
    Seg segmentation;
    updated(segmentation, features, p);

    const Seg::CellHistogramArray &cells = segmentation.cellHistograms();
    EXPECT_EQ(cells.lbound(0), 4 / p.resolution);
    EXPECT_EQ(cells.ubound(1), 42 / p.resolution);
    for (int gi = cells.lbound(0); gi <= cells.ubound(0); ++gi) {
        for (int gj = cells.lbound(1); gj <= cells.ubound(1); ++gj) {
            for (int k = 0; k < 6; ++k) {
                const Histogram1D expected = referenceCell(features, k, gi, gj, p);
                const Histogram1D &actual = cells(gi, gj)(k);
                ASSERT_EQ(actual.min, expected.min) << gi << "," << gj << " channel " << k;
                ASSERT_EQ(actual.max, expected.max);
                ASSERT_EQ(actual.shift, expected.shift);
                ASSERT_EQ(binsOf(actual), binsOf(expected)) << gi << "," << gj << " channel " << k;
            }
        }
    }
}

// colourBits, interpolation, resolution, overlap. Resolution 9 leaves a grid of 4 x 5 cells, so
// overlap 3 sums over the whole grid along both axes.
INSTANTIATE_TEST_SUITE_P(Settings, HistogramStageAgainstReference,
                         ::testing::Values(std::make_tuple(4, 0, 3, 1), std::make_tuple(4, 1, 3, 1),
                                           std::make_tuple(4, 2, 3, 1), std::make_tuple(4, 3, 3, 1),
                                           std::make_tuple(2, 0, 4, 2), std::make_tuple(8, 2, 2, 0),
                                           std::make_tuple(0, 0, 3, 1), std::make_tuple(3, 1, 5, 3),
                                           std::make_tuple(5, 0, 9, 3),
                                           std::make_tuple(6, 3, 2, 1)));

// The stage works in bands of cell rows and of cell columns. Grids larger than a band in both
// directions, with line counts that leave a short last band, windows reaching across several bands
// and domains not starting at 0 must still give every cell its definition, whatever the number of
// worker threads.
TEST(HistogramStage, GridsLargerThanABandMatchTheDefinitionForAnyThreadCount)
{
    struct Case
    {
        int rows, columns; ///< of the feature image
        Index2 origin; ///< its lower bounds
        int colourBits, interpolation, resolution, overlap;
    };
    const Case cases[] = {
        {35, 21, Index2(0, 0), 4, 0, 1, 1}, // bands of 3 and 2 lines, each with a short last
        {39, 45, Index2(5, 7), 3, 2, 2, 1}, // partial last cells, shifted grid
        {33, 17, Index2(0, 0), 5, 1, 1, 0}, // no window sums: finished cells come from row bands
        {21, 19, Index2(2, 0), 2, 3, 1, 3}, // windows reach across several bands of two lines
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns << " resolution "
                                        << c.resolution << " overlap " << c.overlap);
        Pixel6Array features = testimages::randomFeatures(c.rows, c.columns, 17u);
        features.reindexSelf(c.origin);
        const Seg::Parameters p
            = histogramParameters(c.colourBits, c.interpolation, c.resolution, c.overlap);
        Seg results[2];
        const int threadCounts[2] = {1, 8};
        for (int i = 0; i < 2; ++i) {
            platform::ProcessorCount::setOverride(threadCounts[i]);
            updated(results[i], features, p);
        }
        platform::ProcessorCount::setOverride(0);

        const Seg::CellHistogramArray &one = results[0].cellHistograms();
        const Seg::CellHistogramArray &eight = results[1].cellHistograms();
        ASSERT_GT(one.extent(0), 16);
        ASSERT_GT(one.extent(1), 16);
        for (int gi = one.lbound(0); gi <= one.ubound(0); ++gi) {
            for (int gj = one.lbound(1); gj <= one.ubound(1); ++gj) {
                for (int k = 0; k < 6; ++k) {
                    const Histogram1D expected = referenceCell(features, k, gi, gj, p);
                    for (const Seg::CellHistogramArray *cells : {&one, &eight}) {
                        const Histogram1D &actual = (*cells)(gi, gj)(k);
                        ASSERT_EQ(actual.min, expected.min) << gi << "," << gj << " channel " << k;
                        ASSERT_EQ(actual.max, expected.max);
                        ASSERT_EQ(actual.shift, expected.shift);
                        ASSERT_EQ(binsOf(actual), binsOf(expected))
                            << gi << "," << gj << " channel " << k;
                    }
                }
            }
        }
    }
}

TEST(HistogramStage, PhotographHistogramsDoNotDependOnTheThreadCount)
{
    const tessel::utility::RgbaArray image = testimages::loadWorkingImage("astronaut-512.png");
    const Seg::Parameters p = histogramParameters(4, 0, 3, 1);
    Seg results[2];
    const int threadCounts[2] = {1, 8};
    Pixel6Array features[2];
    for (int i = 0; i < 2; ++i) {
        platform::ProcessorCount::setOverride(threadCounts[i]);
        features[i] = classification::FeaturePass::run(image, {2, 7, 1.0f / 6.0f}, ProgressScope());
        updated(results[i], features[i], p);
    }
    platform::ProcessorCount::setOverride(0);

    for (int r = 0; r < features[0].rows(); ++r)
        for (int c = 0; c < features[0].columns(); ++c)
            for (int k = 0; k < 6; ++k)
                ASSERT_EQ(features[0](r, c)(k), features[1](r, c)(k));
    const Seg::CellHistogramArray &a = results[0].cellHistograms();
    const Seg::CellHistogramArray &b = results[1].cellHistograms();
    ASSERT_EQ(a.extent(0), b.extent(0));
    ASSERT_EQ(a.extent(1), b.extent(1));
    for (int gi = a.lbound(0); gi <= a.ubound(0); ++gi)
        for (int gj = a.lbound(1); gj <= a.ubound(1); ++gj)
            for (int k = 0; k < 6; ++k) {
                ASSERT_EQ(a(gi, gj)(k).min, b(gi, gj)(k).min);
                ASSERT_EQ(binsOf(a(gi, gj)(k)), binsOf(b(gi, gj)(k)));
            }
}
