#include "engine/classification/WatershedLabels.h"

#include "engine/watershed/FloodTestImages.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using classification::WatershedLabels;
using tessel::utility::Index2;
using tessel::utility::IntArray;
using tessel::utility::Pixel3;
using tessel::utility::Pixel3Array;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// An image domain of rows x columns pixels whose first pixel is `origin`.
Rect imageDomain(int rows, int columns, Index2 origin = Index2(0, 0))
{
    return Rect(origin, origin + Index2(rows - 1, columns - 1));
}

/// A gradient image over `domain` grown by two pixels, every byte `fill`.
Pixel3Array gradientOver(const Rect &domain, unsigned char fill = 0)
{
    const int m = WatershedLabels::kGradientMargin;
    const Index2 extent = tessel::utility::plusOneExpr(domain) + 2 * m;
    return floodtest::levelImage(extent(0), extent(1), fill, domain.lbound() - m);
}

/// A random relief over `domain` grown by two pixels.
Pixel3Array reliefOver(const Rect &domain, unsigned seed, int steps)
{
    const int m = WatershedLabels::kGradientMargin;
    const Index2 extent = tessel::utility::plusOneExpr(domain) + 2 * m;
    return floodtest::randomRelief(extent(0), extent(1), seed, steps, domain.lbound() - m);
}

/// A gradient whose image pixels are the given (byte 0, byte 1) rows, from (0, 0); margin 0.
Pixel3Array gradientOfRows(const std::vector<std::vector<std::pair<int, int>>> &rows, Rect &domain)
{
    domain = imageDomain(int(rows.size()), int(rows.front().size()));
    Pixel3Array gradient = gradientOver(domain);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[std::size_t(r)].size()); ++c) {
            const auto &[seedLevel, floodLevel] = rows[std::size_t(r)][std::size_t(c)];
            gradient(r, c) = Pixel3(seedLevel, floodLevel, 0);
        }
    return gradient;
}

std::vector<std::vector<int>> imageLabels(const WatershedLabels &result, const Rect &domain)
{
    std::vector<std::vector<int>> rows;
    for (int r = domain.lbound(0); r <= domain.ubound(0); ++r) {
        rows.emplace_back();
        for (int c = domain.lbound(1); c <= domain.ubound(1); ++c)
            rows.back().push_back(result.labels(r, c));
    }
    return rows;
}

bool inside(const Rect &domain, int r, int c)
{
    return r >= domain.lbound(0) && r <= domain.ubound(0) && c >= domain.lbound(1)
        && c <= domain.ubound(1);
}

/// Every property a finished flood must have; region labels are collected into `regions`.
void expectWellFormed(const WatershedLabels &result, const Rect &domain, std::set<int> &regions)
{
    const int m = WatershedLabels::kGradientMargin;
    ASSERT_FALSE(result.empty());
    ASSERT_EQ(result.labels.lbound(0), domain.lbound(0) - m);
    ASSERT_EQ(result.labels.lbound(1), domain.lbound(1) - m);
    ASSERT_EQ(result.labels.ubound(0), domain.ubound(0) + m);
    ASSERT_EQ(result.labels.ubound(1), domain.ubound(1) + m);
    for (int r = result.labels.lbound(0); r <= result.labels.ubound(0); ++r)
        for (int c = result.labels.lbound(1); c <= result.labels.ubound(1); ++c) {
            const int label = result.labels(r, c);
            if (!inside(domain, r, c)) {
                ASSERT_EQ(label, WatershedLabels::kRingLabel) << "at " << r << ", " << c;
                continue;
            }
            ASSERT_GE(label, 1) << "at " << r << ", " << c;
            ASSERT_LT(label, result.labelCount) << "at " << r << ", " << c;
            regions.insert(label);
        }
    // Labels are handed out only to seeds that keep them, so none is skipped.
    EXPECT_EQ(int(regions.size()) + 1, result.labelCount);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Level offset

struct OffsetCase
{
    const char *name;
    float imageTol;
    float byteScale;
    int offset;
};
GLIM_CASE_NAME(OffsetCase, name);

class WatershedLabelsOffset : public ::testing::TestWithParam<OffsetCase>
{
};

TEST_P(WatershedLabelsOffset, IsTheTruncatedLogarithmTimesTheByteScaleWithinByteRange)
{
    const OffsetCase &c = GetParam();
    EXPECT_EQ(WatershedLabels::levelOffset(c.imageTol, c.byteScale), c.offset);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WatershedLabelsOffset,
    ::testing::Values(
        OffsetCase {"imageTol 2.03, byteScale 100", 2.03f, 100.0f, 70}, // ln 2.03 * 100 = 70.80
        OffsetCase {"imageTol 1.5, byteScale 100", 1.5f, 100.0f, 40}, // 40.55
        OffsetCase {"imageTol 1.49, byteScale 100", 1.49f, 100.0f, 39}, // 39.88
        OffsetCase {"imageTol 1.01, byteScale 100", 1.01f, 100.0f, 0}, // 0.995
        OffsetCase {"imageTol 4, byteScale 1", 4.0f, 1.0f, 1}, // 1.386
        OffsetCase {"imageTol 4, byteScale 255.99", 4.0f, 255.99f, 255}, // 354.9, clamped
        OffsetCase {"imageTol 1, byteScale 80", 1.0f, 80.0f, 0},
        OffsetCase {"imageTol 0.5, byteScale 80", 0.5f, 80.0f, 0},
        OffsetCase {"imageTol inf, byteScale 1", kInfinity, 1.0f, 255},
        OffsetCase {"imageTol nan, byteScale 1", kNaN, 1.0f, 0},
        OffsetCase {"imageTol 1.2, byteScale 1e+30", 1.2f, 1e30f, 255},
        OffsetCase {"imageTol 1e-30, byteScale 1e+30", 1.0e-30f, 1e30f, 0}));

TEST(WatershedLabels, AByteScaleThatIsNotPositiveAndFiniteIsRefused)
{
    for (const float scale : {0.0f, -1.0f, kNaN, kInfinity, -kInfinity})
        EXPECT_THROW(WatershedLabels::levelOffset(2.0f, scale), std::invalid_argument) << scale;
}

// ---------------------------------------------------------------------------------------------
// No labels

class WatershedLabelsNone : public ::testing::TestWithParam<float>
{
};

TEST_P(WatershedLabelsNone, ToleranceOfOneOrLessGivesNoLabelsWhateverTheImage)
{
    const Rect domain = imageDomain(6, 9);
    const Pixel3Array relief = reliefOver(domain, 3u, 16);
    const WatershedLabels result
        = WatershedLabels::flood(relief, domain, GetParam(), 100.0f, ProgressScope());
    EXPECT_TRUE(result.empty());
    EXPECT_EQ(result.labelCount, -1);
    EXPECT_EQ(result.labels.numElements(), 0);

    // Nothing else is read: neither a missing gradient nor a broken scale matters.
    const WatershedLabels unread
        = WatershedLabels::flood(Pixel3Array(), domain, GetParam(), kNaN, ProgressScope());
    EXPECT_EQ(unread.labelCount, -1);
}

INSTANTIATE_TEST_SUITE_P(Table, WatershedLabelsNone,
                         ::testing::Values(1.0f, 0.999f, 0.5f, 0.0f, -3.0f, kNaN, -kInfinity));

// ---------------------------------------------------------------------------------------------
// Worked examples

struct ExampleCase
{
    const char *name;
    std::vector<std::vector<std::pair<int, int>>> pixels; ///< (byte 0, byte 1) per image pixel
    float imageTol;
    std::vector<std::vector<int>> labels;
};

GLIM_CASE_NAME(ExampleCase, name);

class WatershedLabelsExample : public ::testing::TestWithParam<ExampleCase>
{
};

TEST_P(WatershedLabelsExample, GivesTheWorkedLabels)
{
    const ExampleCase &c = GetParam();
    Rect domain;
    const Pixel3Array gradient = gradientOfRows(c.pixels, domain);
    // A byte scale of 100 makes the offset 100 ln(imageTol).
    const WatershedLabels result
        = WatershedLabels::flood(gradient, domain, c.imageTol, 100.0f, ProgressScope());
    std::set<int> regions;
    expectWellFormed(result, domain, regions);
    EXPECT_EQ(imageLabels(result, domain), c.labels);
}

// Two peaks (50 and 40) with a valley of flooding level 0 between them: the second peak starts a
// region of its own until the offset lifts the valley's steps to its level 40, at imageTol
// e^0.4 = 1.4918. The middle pixel is reached from both sides at the same priority and goes to
// the side that queued it first, the higher peak.
const std::vector<std::vector<std::pair<int, int>>> kTwoPeaks
    = {{{50, 50}, {0, 0}, {0, 0}, {0, 0}, {40, 40}}};
// A seed (200, 10) reaches its neighbour of flooding level 20 with priority 20 plus the offset:
// the neighbour, whose own seed level is 30, joins it from offset 10 (imageTol 1.1052) on.
const std::vector<std::vector<std::pair<int, int>>> kSeedAndNeighbour = {{{200, 10}, {30, 20}}};

const ExampleCase kExamples[] = {
    {"TwoPeaksNoOffset", kTwoPeaks, 1.01f, {{1, 1, 1, 2, 2}}},
    {"TwoPeaksOffset39", kTwoPeaks, 1.49f, {{1, 1, 1, 2, 2}}},
    {"TwoPeaksOffset40", kTwoPeaks, 1.5f, {{1, 1, 1, 1, 1}}},
    {"SeedAndNeighbourOffset9", kSeedAndNeighbour, 1.1f, {{1, 2}}},
    {"SeedAndNeighbourOffset10", kSeedAndNeighbour, 1.11f, {{1, 1}}},
    // The high corner reaches the far corner through the diagonal step (0, 1) -> (1, 2), whose
    // flooding level is 80; every path along rows and columns takes a step between two level-0
    // pixels.
    {"DiagonalStep",
     {{{90, 90}, {0, 0}, {0, 0}}, {{0, 0}, {0, 0}, {80, 80}}},
     1.01f,
     {{1, 1, 1}, {1, 1, 1}}},
    {"SinglePixel", {{{7, 3}}}, 2.0f, {{1}}},
    // A flat image is one region.
    {"Flat", {{{5, 5}, {5, 5}, {5, 5}}, {{5, 5}, {5, 5}, {5, 5}}}, 1.2f, {{1, 1, 1}, {1, 1, 1}}},
};

INSTANTIATE_TEST_SUITE_P(Table, WatershedLabelsExample, ::testing::ValuesIn(kExamples),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Invariants on random reliefs

struct ReliefCase
{
    int rows;
    int columns;
    Index2 origin;
    int steps;
    float imageTol;
};

void PrintTo(const ReliefCase &c, std::ostream *os)
{
    *os << c.rows << "x" << c.columns << " at (" << c.origin(0) << ", " << c.origin(1) << "), "
        << c.steps << " steps, imageTol " << c.imageTol;
}

class WatershedLabelsRelief : public ::testing::TestWithParam<ReliefCase>
{
};

TEST_P(WatershedLabelsRelief, RingIsZeroEveryPixelHasARegionAndTheFloodIsRepeatable)
{
    const ReliefCase &c = GetParam();
    const Rect domain = imageDomain(c.rows, c.columns, c.origin);
    const Pixel3Array relief = reliefOver(domain, unsigned(c.rows * 31 + c.columns), c.steps);
    const float byteScale = 37.5f;
    const WatershedLabels first
        = WatershedLabels::flood(relief, domain, c.imageTol, byteScale, ProgressScope());
    std::set<int> regions;
    expectWellFormed(first, domain, regions);

    const WatershedLabels second
        = WatershedLabels::flood(relief, domain, c.imageTol, byteScale, ProgressScope());
    EXPECT_EQ(second.labelCount, first.labelCount);
    EXPECT_TRUE(blitz::all(second.labels == first.labels));
    EXPECT_NE(second.labels.data(), first.labels.data());
}

TEST_P(WatershedLabelsRelief, TheGradientOutsideTheImageDoesNotMatter)
{
    const ReliefCase &c = GetParam();
    const Rect domain = imageDomain(c.rows, c.columns, c.origin);
    const Pixel3Array relief = reliefOver(domain, 5u, c.steps);
    std::vector<WatershedLabels> results;
    for (const unsigned char margin : {0, 255}) {
        Pixel3Array framed = relief.copy();
        tessel::utility::fillOutsideByValue(framed, domain, Pixel3(margin, margin, margin));
        results.push_back(
            WatershedLabels::flood(framed, domain, c.imageTol, 60.0f, ProgressScope()));
    }
    EXPECT_EQ(results[0].labelCount, results[1].labelCount);
    EXPECT_TRUE(blitz::all(results[0].labels == results[1].labels));
}

TEST_P(WatershedLabelsRelief, ABoundlessToleranceMakesOneRegion)
{
    // An offset of 255 lifts every step to the highest seed's level, so the first basin takes
    // the whole image before any other seed's turn.
    const ReliefCase &c = GetParam();
    const Rect domain = imageDomain(c.rows, c.columns, c.origin);
    const Pixel3Array relief = reliefOver(domain, 9u, c.steps);
    for (const float imageTol : {1.0e6f, kInfinity}) {
        const WatershedLabels result
            = WatershedLabels::flood(relief, domain, imageTol, 1.0e3f, ProgressScope());
        std::set<int> regions;
        expectWellFormed(result, domain, regions);
        EXPECT_EQ(result.labelCount, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WatershedLabelsRelief,
                         ::testing::Values(ReliefCase {40, 60, Index2(0, 0), 64, 1.02f},
                                           ReliefCase {40, 60, Index2(0, 0), 64, 2.03f},
                                           ReliefCase {40, 60, Index2(0, 0), 4, 1.05f},
                                           ReliefCase {33, 17, Index2(5, -3), 256, 1.1f},
                                           ReliefCase {1, 50, Index2(-7, 2), 32, 1.02f},
                                           ReliefCase {50, 1, Index2(0, 0), 32, 1.3f},
                                           ReliefCase {1, 1, Index2(100, 100), 8, 4.0f},
                                           ReliefCase {64, 64, Index2(-64, -64), 1, 2.0f}));

// ---------------------------------------------------------------------------------------------
// Geometry and bad input

TEST(WatershedLabels, AnImageOfNoPixelsHasOnlyTheRing)
{
    for (const Rect &domain : {Rect(Index2(0, 0), Index2(-1, -1)), Rect(Index2(3, 0), Index2(2, 4)),
                               Rect(Index2(0, 5), Index2(6, 4))}) {
        const WatershedLabels result
            = WatershedLabels::flood(gradientOver(domain, 9), domain, 2.0f, 10.0f, ProgressScope());
        std::set<int> regions;
        expectWellFormed(result, domain, regions);
        EXPECT_EQ(result.labelCount, 1);
    }
}

TEST(WatershedLabels, AGradientOfAnotherGeometryIsRefused)
{
    const Rect domain = imageDomain(5, 7, Index2(2, 3));
    const auto refused = [&](const Pixel3Array &gradient, const Rect &d) {
        EXPECT_THROW(WatershedLabels::flood(gradient, d, 2.0f, 10.0f, ProgressScope()),
                     std::invalid_argument);
    };
    refused(Pixel3Array(), domain);
    refused(floodtest::levelImage(7, 9, 0, Index2(1, 2)), domain); // grown by one only
    refused(floodtest::levelImage(9, 11, 0, Index2(1, 2)), domain); // shifted by one
    refused(floodtest::levelImage(11, 13, 0, Index2(-1, 0)), domain); // grown by three

    // The right domain, but a view into a wider image: rows are not packed.
    Pixel3Array wide = floodtest::levelImage(9, 20, 0, Index2(0, 1));
    refused(tessel::utility::viewKeepingIndices(wide, Rect(Index2(0, 1), Index2(8, 11))), domain);

    // Domains that are not rectangles of pixels, or whose grown bounds leave int.
    refused(gradientOver(domain), tessel::utility::emptyRect());
    refused(gradientOver(domain), Rect(Index2(0, 0), Index2(-2, 4)));
    refused(gradientOver(domain), Rect(Index2(0, 0), Index2(3, INT_MAX - 1)));
    refused(gradientOver(domain), Rect(Index2(INT_MIN + 1, 0), Index2(3, 4)));

    EXPECT_THROW(WatershedLabels::flood(gradientOver(domain), domain, 2.0f, 0.0f, ProgressScope()),
                 std::invalid_argument);
}

// ---------------------------------------------------------------------------------------------
// Progress

TEST(WatershedLabels, ReportsFromTheScopesPositionUpToItsEnd)
{
    const Rect domain = imageDomain(200, 200);
    const Pixel3Array relief = reliefOver(domain, 2u, 64);
    floodtest::RecordingSink sink;
    ProgressScope scope(&sink, 0.2f, 0.6f);
    scope.report(0.5f);
    sink.fractions.clear();
    WatershedLabels::flood(relief, domain, 2.0f, 40.0f, scope);

    ASSERT_FALSE(sink.fractions.empty()) << "200 x 200 pixels take more than 32768 steps";
    // The flood reports on 95 % of the range from 0.4 to 0.6, never going back.
    float last = 0.4f;
    for (const float f : sink.fractions) {
        EXPECT_GE(f, last);
        last = f;
    }
    EXPECT_LE(last, 0.4f + 0.95f * 0.2f + 1e-6f);
}

TEST(WatershedLabels, ACancelLeavesAtOnce)
{
    const Rect domain = imageDomain(200, 200);
    const Pixel3Array relief = reliefOver(domain, 2u, 64);
    floodtest::CancellingSink sink;
    EXPECT_THROW(WatershedLabels::flood(relief, domain, 2.0f, 40.0f, ProgressScope(&sink, 0, 1)),
                 NyExCancel);
    EXPECT_EQ(sink.reports, 1);
}
