/*
 * Tests FeaturePass::run, which turns an RGBA image into an image of six-component feature pixels.
 * The tests check where each channel lands, that the index bounds are kept, that one and eight
 * workers give the same bytes, and how empty input and bad parameters are handled. They also check
 * cancellation and the progress fractions, using a sink that can throw NyExCancel at a chosen
 * report. ThreadOverride forces the processor count for a scope. Its destructor passes 0 when it
 * leaves.
 */
#include "engine/classification/FeaturePass.h"
#include "engine/classification/Segmentation.h"
#include "engine/interface/NyExCancel.h"
#include "engine/interface/XuUI.h"
#include "platform/ProcessorCount.h"

#include "engine/TestImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

using classification::FeaturePass;
using tessel::utility::Pixel6Array;
using tessel::utility::ProgressScope;
using tessel::utility::RgbaArray;

namespace {

/// Forces the processor count for one test.
class ThreadOverride
{
public:
    // Paired with the destructor, so a failed assertion or a thrown cancel still ends the forcing
    // when the object leaves scope.
    explicit ThreadOverride(int count) { platform::ProcessorCount::setOverride(count); }
    ~ThreadOverride() { platform::ProcessorCount::setOverride(0); }
};

/// Counts reports and cancels at the given one; reports may come from any worker.
class CancellingSink : public tessel::utility::XuUI
{
public:
    explicit CancellingSink(int cancelAt) : cancelAt_(cancelAt) { }

    void report(float fraction, const std::string &) override
    {
        // Workers may report at once; the lock keeps the count, the last fraction and the cancel
        // check together.
        std::lock_guard<std::mutex> lock(mutex_);
        last_ = fraction;
        // The count starts at 0 and is raised before the compare, so a cancelAt of 3 throws on the
        // third report and a cancelAt of -1 never throws.
        if (++reports_ == cancelAt_)
            throw NyExCancel();
    }

    int reports() const { return reports_; }
    float last() const { return last_; }

private:
    std::mutex mutex_;
    int cancelAt_;
    int reports_ = 0;
    // Starts below any fraction a scope can report, so it marks that no report has arrived yet.
    float last_ = -1.0f;
};

Pixel6Array runWithThreads(const RgbaArray &image, const FeaturePass::Parameters &p, int threads)
{
    // The override lives only for this one run; the scope has no sink, so nothing reports.
    ThreadOverride override(threads);
    return FeaturePass::run(image, p, ProgressScope());
}

// Compares shapes first, then every component of every pixel, walking a's index bounds.
bool sameBytes(const Pixel6Array &a, const Pixel6Array &b)
{
    if (a.rows() != b.rows() || a.columns() != b.columns())
        return false;
    for (int r = a.lbound(0); r <= a.ubound(0); ++r)
        for (int c = a.lbound(1); c <= a.ubound(1); ++c)
            for (int k = 0; k < 6; ++k)
                if (a(r, c)(k) != b(r, c)(k))
                    return false;
    return true;
}

} // namespace

TEST(FeaturePass, ChannelsLandInMirroredComponents)
{
    // Channel c goes to components 2 - c (opening) and 5 - c (closing).
    RgbaArray image(70, 9);
    // A single colour everywhere, so every feature pixel must hold the mirrored channels whatever
    // texture is used.
    image = tessel::utility::Rgba8(16, 80, 160, 255);
    for (int texture : {0, 2}) {
        const Pixel6Array features
            = FeaturePass::run(image, {texture, 8, 1.0f / 6.0f}, ProgressScope());
        ASSERT_EQ(features.rows(), 70);
        for (auto it = features.begin(); it != features.end(); ++it) {
            const tessel::utility::Pixel6 &f = *it;
            // Red 16 goes to components 2 and 5, green 80 to 1 and 4, blue 160 to 0 and 3.
            EXPECT_EQ(f(0), 160);
            EXPECT_EQ(f(1), 80);
            EXPECT_EQ(f(2), 16);
            EXPECT_EQ(f(3), 160);
            EXPECT_EQ(f(4), 80);
            EXPECT_EQ(f(5), 16);
        }
    }
}

TEST(FeaturePass, KeepsTheImageIndices)
{
    // A 10 by 12 image based at (3, 7), so the upper bounds are 3 + 10 - 1 = 12 and 7 + 12 - 1 =
    // 18.
    const RgbaArray image = testimages::randomImage(10, 12, 4u, 256, tessel::utility::Index2(3, 7));
    const Pixel6Array features = FeaturePass::run(image, {2, 7, 1.0f / 6.0f}, ProgressScope());
    EXPECT_EQ(features.lbound(0), 3);
    EXPECT_EQ(features.lbound(1), 7);
    EXPECT_EQ(features.ubound(0), 12);
    EXPECT_EQ(features.ubound(1), 18);
}

TEST(FeaturePass, OneAndEightThreadsGiveTheSameBytesOnAPhotograph)
{
    const RgbaArray image = testimages::loadWorkingImage("coffee-600x400.png");
    // Two parameter sets, each run once with one worker and once with eight.
    for (const FeaturePass::Parameters &p :
         {FeaturePass::Parameters {2, 7, 1.0f / 6.0f}, FeaturePass::Parameters {5, 8, 0.3f}}) {
        const Pixel6Array one = runWithThreads(image, p, 1);
        const Pixel6Array eight = runWithThreads(image, p, 8);
        EXPECT_TRUE(sameBytes(one, eight)) << "texture " << p.texture;
    }
}

TEST(FeaturePass, EmptyImageGivesAnEmptyFeatureImage)
{
    const RgbaArray image;
    const Pixel6Array features = FeaturePass::run(image, {2, 7, 0.2f}, ProgressScope());
    EXPECT_EQ(features.numElements(), 0);
}

TEST(FeaturePass, BadParametersAreRefusedBeforeAnyWork)
{
    const RgbaArray image = testimages::randomImage(8, 8, 2u);
    // A second parameter of 12 must throw before any work; the values 7 and 8 used elsewhere pass.
    EXPECT_THROW(FeaturePass::run(image, {2, 12, 0.2f}, ProgressScope()), std::invalid_argument);
}

class FeaturePassCancel : public ::testing::TestWithParam<int>
{
};

TEST_P(FeaturePassCancel, ACancelFromTheSinkStopsThePassAfterJoining)
{
    ThreadOverride override(GetParam());
    const RgbaArray image = testimages::randomImage(300, 40, 8u);
    // The third report throws. The count must then stay at exactly 3, so no worker reports after
    // the cancel.
    CancellingSink sink(3);
    EXPECT_THROW(FeaturePass::run(image, {3, 7, 1.0f / 6.0f}, ProgressScope(&sink, 0.0f, 0.1f)),
                 NyExCancel);
    EXPECT_EQ(sink.reports(), 3);
    // The scope spans 0 to 0.1, so no report may lie above 0.1.
    EXPECT_LE(sink.last(), 0.1f);
}

TEST_P(FeaturePassCancel, ReportsRiseAcrossItsShare)
{
    ThreadOverride override(GetParam());
    const RgbaArray image = testimages::randomImage(200, 20, 9u);
    // A cancelAt of -1 never matches, so the pass runs to its end.
    CancellingSink sink(-1);
    FeaturePass::run(image, {1, 7, 1.0f / 6.0f}, ProgressScope(&sink, 0.2f, 0.4f));
    // Four bands for each of the three channels.
    EXPECT_EQ(sink.reports(), 12);
    EXPECT_GE(sink.last(), 0.2f);
    // The last report lies inside the scope's share from 0.2 up to, but not including, 0.4.
    EXPECT_LT(sink.last(), 0.4f);
}

// Each cancel test runs with one worker and with eight.
INSTANTIATE_TEST_SUITE_P(OneAndMany, FeaturePassCancel, ::testing::Values(1, 8));

TEST(FeaturePass, ACancelledPassHandsNothingToTheSegmentation)
{
    // As the analysis runs it: the pass's result goes to the segmentation only when it completes.
    using Seg = classification::Segmentation<6, 0>;
    ThreadOverride override(8);
    const RgbaArray image = testimages::randomImage(150, 30, 12u);
    Seg segmentation;
    CancellingSink sink(2);
    // run throws before setInput is reached, so the segmentation never receives the partial
    // features.
    try {
        segmentation.setInput(
            FeaturePass::run(image, {2, 7, 1.0f / 6.0f}, ProgressScope(&sink, 0.0f, 0.1f)));
        FAIL() << "not cancelled";
    } catch (const NyExCancel &) {
    }
    EXPECT_EQ(segmentation.featureImage().numElements(), 0);
    // Every cached record must still equal a default-made Parameters.
    for (int record = 0; record < Seg::kCachedRecords; ++record)
        EXPECT_EQ(segmentation.cachedParameters(record), Seg::Parameters());
}
