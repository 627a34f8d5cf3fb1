/*
 * Checks the gradient and edge-width stages of the segmentation: the stages give the same output
 * with one or eight workers, the padded gradient image lines up with the feature domain, a change
 * of in-focus edge width reruns only the width stage, and a cancellation leaves the object fit to
 * recompute. Each check sets the parameters, calls update, then reads the gradient image, byte
 * scale and edge-width map. Worker counts go through the processor-count override, and the fixture
 * resets that override after every test.
 */
#include "engine/classification/EdgeWidthStage.h"
#include "engine/classification/FeaturePass.h"
#include "engine/classification/Segmentation.h"
#include "platform/ProcessorCount.h"

#include "engine/TestImages.h"
#include "engine/classification/GradientFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using gradienttest::FailingSink;
using gradienttest::Seg;
using tessel::utility::Index2;
using tessel::utility::Pixel3Array;
using tessel::utility::Pixel6Array;
using tessel::utility::ProgressScope;

namespace {

// One fixed parameter set shared by the tests; only the in-focus edge width can be varied, with 2
// as the default.
Seg::Parameters analysisParameters(int inFocusEdgeWidth = 2)
{
    Seg::Parameters p;
    p.colourBits = 4;
    p.featureTol = 1.05f;
    p.imageTol = 2.03f;
    p.focus = 0.0f;
    p.reserved7 = 0.0f;
    p.interpolation = 0;
    p.resolution = 3;
    p.overlap = 1;
    p.histogramMode = 4;
    p.inFocusEdgeWidth = inFocusEdgeWidth;
    return p;
}

/// What the gradient and edge-width stages leave behind.
struct GradientResult
{
    // Three bytes per pixel in the image's iteration order; the third byte of each pixel is the
    // edge width that also appears in edgeWidths.
    std::vector<unsigned char> image;
    float byteScale;
    std::vector<unsigned char> edgeWidths;

    // Exact comparison, byteScale included, so a one-worker and an eight-worker run match only
    // when every output byte is the same.
    bool operator==(const GradientResult &other) const
    {
        return image == other.image && byteScale == other.byteScale
            && edgeWidths == other.edgeWidths;
    }
};

// Copies the outputs out of the object so they outlive it and can be compared with those of
// another run.
GradientResult resultOf(const Seg &segmentation)
{
    GradientResult result;
    const Pixel3Array &image = segmentation.gradientImage();
    for (auto it = image.begin(); it != image.end(); ++it)
        for (int c = 0; c < 3; ++c)
            result.image.push_back((*it)[c]);
    result.byteScale = segmentation.byteScale();
    const tessel::utility::ByteArray &widths = segmentation.edgeWidthMap();
    for (auto it = widths.begin(); it != widths.end(); ++it)
        result.edgeWidths.push_back(*it);
    return result;
}

// The override is set before the object is built and updated, so every stage of this update sees
// the requested worker count.
GradientResult analysed(const Pixel6Array &features, int threads,
                        const Seg::Parameters &parameters = analysisParameters())
{
    platform::ProcessorCount::setOverride(threads);
    Seg segmentation;
    segmentation.setInput(features);
    segmentation.parameters() = parameters;
    segmentation.update(ProgressScope());
    // Zero clears the override so later code gets the normal count; TearDown clears it again in
    // case an assertion or exception stops a test early.
    platform::ProcessorCount::setOverride(0);
    return resultOf(segmentation);
}

/// The edge widths in pixels that the bounds allow.
void expectWidthsWithinBounds(const Seg &segmentation)
{
    const Seg::Parameters &p = segmentation.parameters();
    const classification::EdgeWidthStage::Bounds b
        = classification::EdgeWidthStage::bounds(p.inFocusEdgeWidth, p.overlap, p.resolution);
    // Converts a bound into a whole number of pixels, rounding to the nearest, so it can be
    // compared with the bytes of the width map.
    auto pixels = [&b](double value) { return int(std::floor(value / b.divisor) / 145.54 + 0.5); };
    const tessel::utility::ByteArray &widths = segmentation.edgeWidthMap();
    for (auto it = widths.begin(); it != widths.end(); ++it) {
        // Every width byte must lie inside the pixel range given by the lower and upper bounds for
        // the current in-focus width, overlap and resolution.
        ASSERT_GE(int(*it), pixels(b.lower));
        ASSERT_LE(int(*it), pixels(b.upper));
    }
}

class SegmentationGradient : public ::testing::Test
{
protected:
    void TearDown() override { platform::ProcessorCount::setOverride(0); }
};

} // namespace

// The photo is shrunk to 320 by 200, so the width map must hold one byte per pixel, 64000 in all.
TEST_F(SegmentationGradient, APhotographGivesTheSameBytesWithOneAndEightWorkers)
{
    const testsupport::Photo kite
        = testsupport::resized(testsupport::loadTestPhoto("kite-2560x1600.jpg"), 320, 200);
    const Pixel6Array features = classification::FeaturePass::run(
        testimages::toRgbaArray(kite), {2, 7, 1.0f / 6.0f}, ProgressScope());
    const GradientResult one = analysed(features, 1);
    const GradientResult eight = analysed(features, 8);
    EXPECT_TRUE(one == eight);
    EXPECT_TRUE(std::isfinite(one.byteScale));
    EXPECT_EQ(one.edgeWidths.size(), 320u * 200u);
}

TEST_F(SegmentationGradient, TheImageCoversTheDomainGrownByTwoAndTheMapIsItsThirdByte)
{
    Pixel6Array features = testimages::randomFeatures(40, 50, 3u);
    // Moving the origin to (7, 11) makes the domain rows 7..46 and columns 11..60, so any
    // confusion between absolute and zero-based indices shows up in the bounds checked below.
    features.reindexSelf(Index2(7, 11));
    Seg segmentation;
    segmentation.setInput(features);
    segmentation.parameters() = analysisParameters();
    segmentation.update(ProgressScope());
    const Pixel3Array &image = segmentation.gradientImage();
    // The gradient image is the domain grown by two on each side: 7 - 2 = 5, 11 - 2 = 9, 46 + 2 =
    // 48, 60 + 2 = 62.
    EXPECT_EQ(image.lbound(0), 5);
    EXPECT_EQ(image.lbound(1), 9);
    EXPECT_EQ(image.ubound(0), 48);
    EXPECT_EQ(image.ubound(1), 62);
    // The gradient view keeps the unpadded domain, 7..46 by 11..60.
    EXPECT_EQ(segmentation.gradientView().lbound(0), 7);
    EXPECT_EQ(segmentation.gradientView().ubound(1), 60);
    // The view and the map share storage with the padded image: they return the same addresses,
    // not copies.
    EXPECT_EQ(&segmentation.gradientView()(20, 30)[0], &image(20, 30)[0]);
    EXPECT_EQ(&segmentation.edgeWidthMap()(20, 30), &image(20, 30)[2]);
    expectWidthsWithinBounds(segmentation);
}

// With a single row the first two bytes of every pixel must be zero and the byte scale exactly 1,
// yet the edge widths must still fall inside their bounds.
TEST_F(SegmentationGradient, AOneRowImageHasAZeroGradientAndStillItsEdgeWidths)
{
    Seg segmentation;
    segmentation.setInput(testimages::randomFeatures(1, 30, 4u));
    segmentation.parameters() = analysisParameters();
    segmentation.update(ProgressScope());
    EXPECT_EQ(segmentation.byteScale(), 1.0f);
    const Pixel3Array &image = segmentation.gradientImage();
    for (auto it = image.begin(); it != image.end(); ++it)
        ASSERT_EQ(int((*it)[0]) + int((*it)[1]), 0);
    expectWidthsWithinBounds(segmentation);
}

TEST_F(SegmentationGradient, ANewInFocusWidthRewritesOnlyTheEdgeWidths)
{
    Seg segmentation;
    segmentation.setInput(testimages::randomFeatures(60, 70, 5u));
    segmentation.parameters() = analysisParameters(2);
    segmentation.update(ProgressScope());
    const GradientResult before = resultOf(segmentation);
    // Only the in-focus width changes, from 2 to 6, between the two updates of the same object.
    segmentation.parameters().inFocusEdgeWidth = 6;
    segmentation.update(ProgressScope());
    const GradientResult after = resultOf(segmentation);
    // The first two bytes of each pixel, at i and i + 1, must stay the same; only the third byte,
    // the edge width, may change.
    for (std::size_t i = 0; i < before.image.size(); i += 3) {
        ASSERT_EQ(before.image[i], after.image[i]);
        ASSERT_EQ(before.image[i + 1], after.image[i + 1]);
    }
    EXPECT_EQ(before.byteScale, after.byteScale);
    EXPECT_NE(before.edgeWidths, after.edgeWidths);
    expectWidthsWithinBounds(segmentation);
}

namespace {

/// Reports of an uncancelled update that fall in the gradient stage's range, 2/7 .. 3/7, by their
/// number (from 1).
std::vector<int> gradientReports(const Pixel6Array &features)
{
    // Default sink: gradientReports relies on it to record every fraction and to let the update
    // run to its end.
    FailingSink sink;
    Seg segmentation;
    segmentation.setInput(features);
    segmentation.parameters() = analysisParameters();
    segmentation.update(ProgressScope(&sink, 0.0f, 1.0f));
    std::vector<int> numbers;
    for (std::size_t i = 0; i < sink.fractions.size(); ++i)
        if (sink.fractions[i] > float(2.0 / 7.0) + 1e-6f && sink.fractions[i] < float(3.0 / 7.0))
            numbers.push_back(int(i) + 1);
    return numbers;
}

} // namespace

// Cancels an eight-worker update at chosen progress reports inside the gradient stage, then checks
// that the cancelled object holds no cached parameters and that its next full update gives the
// same bytes as a one-worker run without cancellation.
TEST_F(SegmentationGradient, ACancelWithEightWorkersLeavesEveryRecordStale)
{
    const Pixel6Array features = testimages::randomFeatures(400, 90, 6u);
    const std::vector<int> reports = gradientReports(features);
    // The report before the workers, one per block of 64 rows, and the two filters.
    ASSERT_GE(reports.size(), 9u);
    const GradientResult uncancelled = analysed(features, 1);

    platform::ProcessorCount::setOverride(8);
    // Cancels at the first, second, middle and last gradient report, so the cancel lands both
    // before and during the workers' share of the stage.
    for (int at : {reports.front(), reports[1], reports[reports.size() / 2], reports.back()}) {
        Seg segmentation;
        segmentation.setInput(features);
        segmentation.parameters() = analysisParameters();
        FailingSink sink(at);
        EXPECT_THROW(segmentation.update(ProgressScope(&sink, 0.0f, 1.0f)), NyExCancel)
            << "report " << at;
        // The sink must have recorded exactly `at` reports: the update stopped at the cancelling
        // report and made no further ones.
        EXPECT_EQ(int(sink.fractions.size()), at);
        // Every cached record equals a default Parameters value, so no stage can be taken as
        // current on the next update.
        for (int record = 0; record < Seg::kCachedRecords; ++record)
            EXPECT_EQ(segmentation.cachedParameters(record), Seg::Parameters());

        // The next update recomputes everything and gives the uncancelled result.
        EXPECT_TRUE(segmentation.update(ProgressScope()));
        // Only the first update is cancelled, so the rebuilt result must match the one-worker run
        // byte for byte.
        EXPECT_TRUE(resultOf(segmentation) == uncancelled) << "report " << at;
    }
}
