// The colour classification on the feature image of a 4-megapixel photograph: histograms and
// floods of all seven levels, and the partition of one level into a label image.

#include "engine/classification/FeaturePass.h"
#include "engine/classification/GlobalClassification.h"
#include "platform/ProcessorCount.h"
#include "testsupport/Photo.h"

#include <benchmark/benchmark.h>

namespace {

using Classification = classification::GlobalClassification<unsigned char, 6, int>;
using classification::FeaturePass;
using tessel::utility::IntArray;
using tessel::utility::Pixel6Array;
using tessel::utility::ProgressScope;
using tessel::utility::RgbaArray;

// The feature settings the tuning variables give for a 2560 x 1600 working image.
const FeaturePass::Parameters kFeatureSettings {9, 7, 1.0f / 6.0f};

// Built once on the first call and shared by both benchmarks, so loading the photograph and
// running the feature pass are never timed.
const Pixel6Array &kiteFeatures()
{
    static const Pixel6Array features = [] {
        const testsupport::Photo kite = testsupport::loadTestPhoto("kite-2560x1600.jpg");
        RgbaArray image(kite.height, kite.width);
        // Each row starts at y times stride(), so any padding at row ends is skipped, and a
        // pixel's four bytes go into channels 0 to 3 in their stored order.
        for (int y = 0; y < kite.height; ++y)
            for (int x = 0; x < kite.width; ++x)
                for (int c = 0; c < 4; ++c)
                    image(y, x)(c) = kite.bgra[std::size_t(y) * std::size_t(kite.stride())
                                               + std::size_t(4 * x + c)];
        return FeaturePass::run(image, kFeatureSettings, ProgressScope());
    }();
    return features;
}

void setCounters(benchmark::State &state, const Pixel6Array &features)
{
    // The element count divided by a million, so 4,096,000 elements read as 4.096.
    state.counters["megapixels"] = double(features.numElements()) / 1e6;
    // Counts every element once per iteration, so the reported rate is elements per second.
    state.SetItemsProcessed(state.iterations() * std::int64_t(features.numElements()));
}

// Argument: worker threads.
void BM_Classify(benchmark::State &state)
{
    const Pixel6Array &features = kiteFeatures();
    platform::ProcessorCount::setOverride(int(state.range(0)));
    Classification classes;
    for (auto _ : state) {
        // Resetting before each classify makes every iteration start from the same features.
        classes.reset(features);
        classes.classify(ProgressScope());
    }
    platform::ProcessorCount::setOverride(0);
    // Reads level 0 as the last iteration left it.
    state.counters["cells0"] = double(classes.levelMap(0).size());
    setCounters(state, features);
}

// Argument: level.
void BM_Partition(benchmark::State &state)
{
    const Pixel6Array &features = kiteFeatures();
    Classification classes;
    // Classification runs once here, outside the loop, so only the partition is timed into the
    // reused label image.
    classes.reset(features);
    classes.classify(ProgressScope());
    IntArray labels(features.shape());
    const int level = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(classes.partition(level, labels, ProgressScope()));
    state.counters["classes"] = double(classes.partitionCount(level));
    setCounters(state, features);
}

} // namespace

// Real time is used because the work spreads over worker threads.
BENCHMARK(BM_Classify)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Partition)->Arg(0)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
