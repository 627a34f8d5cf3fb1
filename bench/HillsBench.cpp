// The hills stage's work on the 4 megapixel kite working image: the hills and ranked valleys of
// every cell histogram of all six channels, with the settings the tuning variables give for that
// size (edge width 7, resolution 10, overlap 1).

#include "engine/classification/FeaturePass.h"
#include "engine/classification/Segmentation.h"
#include "testsupport/Photo.h"

#include <benchmark/benchmark.h>

#include <map>
#include <utility>
#include <vector>

namespace {

using classification::FeaturePass;
using Seg = classification::Segmentation<6, 0>;
using tessel::utility::Pixel6Array;
using tessel::utility::ProgressScope;
using tessel::utility::RgbaArray;

// These are the same settings FeaturesBench uses for its 2560 x 1600 size.
constexpr int kResolution = 10;
const FeaturePass::Parameters kFeatureParameters {9, 7, 1.0f / 6.0f};

// The static is initialised once, on the first call, so every colourBits setting and every run
// shares one feature image.
const Pixel6Array &kiteFeatures()
{
    static const Pixel6Array features = [] {
        const testsupport::Photo kite = testsupport::loadTestPhoto("kite-2560x1600.jpg");
        // The photo's four stored bytes per pixel are copied in their stored order, with rows
        // found by stride.
        RgbaArray image(kite.height, kite.width);
        for (int y = 0; y < kite.height; ++y)
            for (int x = 0; x < kite.width; ++x)
                for (int c = 0; c < 4; ++c)
                    image(y, x)(c) = kite.bgra[std::size_t(y) * std::size_t(kite.stride())
                                               + std::size_t(4 * x + c)];
        return FeaturePass::run(image, kFeatureParameters, ProgressScope());
    }();
    return features;
}

/// The kite's cell histograms for one colourBits setting (computed once per setting).
const Seg::CellHistogramArray &kiteHistograms(int colourBits)
{
    // Arguments 4 and 8 leave at most two entries. The full update runs only on the first request
    // for a setting, outside any timed loop.
    static std::map<int, Seg::CellHistogramArray> computed;
    auto found = computed.find(colourBits);
    if (found == computed.end()) {
        Seg segmentation;
        segmentation.setInput(kiteFeatures());
        Seg::Parameters &p = segmentation.parameters();
        p.colourBits = colourBits;
        p.featureTol = 1.05f;
        p.imageTol = 2.03f;
        p.focus = 0.0f;
        p.reserved7 = 0.0f;
        p.interpolation = 0;
        p.resolution = kResolution;
        p.overlap = 1;
        p.histogramMode = 4;
        p.inFocusEdgeWidth = 7;
        segmentation.update(ProgressScope());
        // The copy is given the same shape and lower bounds before the element-wise assignment, so
        // indices line up one for one; the copy outlives the local segmentation.
        Seg::CellHistogramArray copy(segmentation.cellHistograms().shape());
        copy.reindexSelf(segmentation.cellHistograms().lbound());
        copy = segmentation.cellHistograms();
        found = computed.emplace(colourBits, copy).first;
    }
    return found->second;
}

void BM_HillStage(benchmark::State &state)
{
    const int colourBits = int(state.range(0));
    // Hundredths become a float, for example 105 gives 1.05f.
    const float featureTol = float(state.range(1)) / 100.0f;
    // Each run works on its own copy, because the loop writes firstHill and endHill into the
    // histograms and the cached ones must stay as they were.
    Seg::CellHistogramArray cells(kiteHistograms(colourBits).shape());
    cells.reindexSelf(kiteHistograms(colourBits).lbound());
    cells = kiteHistograms(colourBits);
    std::vector<Seg::Hill> hills;
    std::size_t hillCount = 0;
    for (auto _ : state) {
        hillCount = 0;
        for (int k = 0; k < Seg::kLevels; ++k) {
            hills.clear();
            // Room for one hill per cell plus the leading entry; cells with more hills grow the
            // vector past this.
            hills.reserve(std::size_t(cells.numElements()) + 1);
            // The default hill at index 0 makes the first cell's hills start at 1.
            hills.emplace_back();
            for (auto it = cells.begin(); it != cells.end(); ++it) {
                Seg::Histogram1D &histogram = (*it)(k);
                // The histogram's hills are the half-open range [firstHill, endHill) of the shared
                // vector; a cell finding two hills at index 1 gets firstHill 1 and endHill 3.
                histogram.firstHill = int(hills.size());
                Seg::findHills(histogram, hills, featureTol);
                histogram.endHill = int(hills.size());
            }
            // Valleys are ranked in a second pass, only after every cell's hills are in the
            // vector.
            for (auto it = cells.begin(); it != cells.end(); ++it)
                Seg::rankValleys((*it)(k), hills);
            // Summed over all levels, each level's leading entry included; the counter shows the
            // last iteration's total.
            hillCount += hills.size();
            benchmark::DoNotOptimize(hills.data());
        }
    }
    state.counters["cells"] = double(cells.numElements());
    state.counters["hills"] = double(hillCount);
    // One item is one histogram, that is one cell in one level.
    state.SetItemsProcessed(state.iterations() * std::int64_t(cells.numElements()) * Seg::kLevels);
}

} // namespace

// Arguments: colourBits, featureTol in hundredths.
BENCHMARK(BM_HillStage)
    ->ArgsProduct({{4, 8}, {100, 105, 150}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
