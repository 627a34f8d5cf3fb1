// The feature pass and the histogram stage on working images of about 1 and 4 megapixels made from
// a photograph, with the analysis settings that the tuning variables give for those sizes.

#include "engine/classification/FeaturePass.h"
#include "engine/classification/Segmentation.h"
#include "platform/ProcessorCount.h"
#include "testsupport/Photo.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

using classification::FeaturePass;
using Seg = classification::Segmentation<6, 0>;
using tessel::utility::Pixel6Array;
using tessel::utility::ProgressScope;
using tessel::utility::RgbaArray;

/// A working image size with the settings the variables derive for it (edge width
/// max(width, height) / 2^8.5, medium texture filter and contrast).
struct WorkingSize
{
    // Both image sides come from this entry, and workingImage resizes the test photograph to them;
    // 1280 x 800 is 1,024,000 pixels and 2560 x 1600 is 4,096,000.
    int width;
    int height;
    // Handed unchanged to FeaturePass::run in both benchmarks.
    FeaturePass::Parameters features;
    // Copied into the segmentation's resolution parameter by BM_HistogramStage.
    int resolution;
};

// The index into this table is each benchmark's first argument (0 or 1), and it is also the key of
// workingImage's cache.
const WorkingSize kSizes[] = {
    {1280, 800, {4, 7, 1.0f / 6.0f}, 5}, // edge width 3
    {2560, 1600, {9, 7, 1.0f / 6.0f}, 10}, // edge width 7
};

// Copies the photo's four stored bytes per pixel, in their stored order, into channels 0 to 3;
// rows are found by stride, so any row bytes past 4 * width are skipped.
RgbaArray toArray(const testsupport::Photo &photo)
{
    RgbaArray image(photo.height, photo.width);
    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x)
            for (int c = 0; c < 4; ++c)
                image(y, x)(c) = photo.bgra[std::size_t(y) * std::size_t(photo.stride())
                                            + std::size_t(4 * x + c)];
    return image;
}

const RgbaArray &workingImage(int size)
{
    // Each size is built on first request and kept for the process; the returned references stay
    // valid because std::map never moves its nodes on insertion.
    static std::map<int, RgbaArray> images;
    auto found = images.find(size);
    if (found == images.end()) {
        const testsupport::Photo kite = testsupport::loadTestPhoto("kite-2560x1600.jpg");
        const WorkingSize &s = kSizes[size];
        // The photograph is resized only when it is not already the target size.
        const testsupport::Photo resized = kite.width == s.width && kite.height == s.height
            ? kite
            : testsupport::resized(kite, s.width, s.height);
        found = images.emplace(size, toArray(resized)).first;
    }
    return found->second;
}

void setCounters(benchmark::State &state, const RgbaArray &image)
{
    // For example 1280 x 800 gives 1.024.
    state.counters["megapixels"] = double(image.numElements()) / 1e6;
    // Items are pixels, so the rate reads as pixels per second.
    state.SetItemsProcessed(state.iterations() * std::int64_t(image.numElements()));
}

void BM_FeaturePass(benchmark::State &state)
{
    const int size = int(state.range(0));
    // The second argument (1 or 8) sets the processor count, and it is set back to 0 after the
    // loop so that it does not carry into the next benchmark.
    platform::ProcessorCount::setOverride(int(state.range(1)));
    const RgbaArray &image = workingImage(size);
    for (auto _ : state) {
        Pixel6Array features = FeaturePass::run(image, kSizes[size].features, ProgressScope());
        benchmark::DoNotOptimize(features.data());
    }
    platform::ProcessorCount::setOverride(0);
    setCounters(state, image);
}

void BM_HistogramStage(benchmark::State &state)
{
    const int size = int(state.range(0));
    const RgbaArray &image = workingImage(size);
    // The feature image is made once, before the loop, so only the histogram stage is timed.
    const Pixel6Array features = FeaturePass::run(image, kSizes[size].features, ProgressScope());
    Seg segmentation;
    segmentation.setInput(features);
    Seg::Parameters &p = segmentation.parameters();
    p.colourBits = 4;
    p.featureTol = 1.05f;
    p.imageTol = 2.03f;
    p.focus = 0.0f;
    p.reserved7 = 0.0f;
    p.interpolation = int(state.range(1));
    p.resolution = kSizes[size].resolution;
    p.overlap = 1;
    p.histogramMode = 4;
    p.inFocusEdgeWidth = 2;
    for (auto _ : state) {
        // Resetting before every update makes each timed iteration start from the same level
        // states, not from those the last update left.
        segmentation.resetLevelStates();
        benchmark::DoNotOptimize(segmentation.update(ProgressScope()));
    }
    setCounters(state, image);
}

} // namespace

// Arguments: size (0: 1 MP, 1: 4 MP), worker threads.
BENCHMARK(BM_FeaturePass)
    ->ArgsProduct({{0, 1}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Arguments: size, interpolation mode (0 range, 2 median).
BENCHMARK(BM_HistogramStage)
    ->ArgsProduct({{0, 1}, {0, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
