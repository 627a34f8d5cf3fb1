// The gradient stage and the edge-width stage on a 4-megapixel working image made from a
// photograph, with the analysis settings that the tuning variables give for that size.
//
// The cell histograms come from the segmentation's own histogram stage. The hill lists are the
// segmentation's when its hills stage found any, else hand-made ones with one to three hills per
// histogram, so that the costs vary as they do on a real analysis.

#include "engine/classification/EdgeWidthStage.h"
#include "engine/classification/FeaturePass.h"
#include "engine/classification/GradientStage.h"
#include "platform/ProcessorCount.h"
#include "tests/engine/classification/GradientFixtures.h"
#include "testsupport/Photo.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using classification::EdgeWidthStage;
using classification::FeaturePass;
using classification::GradientBlocks;
using classification::GradientStage;
using Seg = classification::Segmentation<6, 0>;
using tessel::utility::ByteArray;
using tessel::utility::Pixel3Array;
using tessel::utility::Pixel6Array;
using tessel::utility::ProgressScope;
using tessel::utility::RgbaArray;

// 2560 x 1600: edge width 7, resolution 10, texture 9.
constexpr int kResolution = 10;
constexpr int kInFocusEdgeWidth = 7;
const FeaturePass::Parameters kFeatureSettings {9, 7, 1.0f / 6.0f};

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

/// The analysed photograph: its features, cell histograms and hill lists.
struct Analysis
{
    Seg segmentation;
    gradienttest::HandMadeCells cells;
};

const Analysis &analysis()
{
    static const std::unique_ptr<Analysis> made = [] {
        auto a = std::make_unique<Analysis>();
        const testsupport::Photo kite = testsupport::loadTestPhoto("kite-2560x1600.jpg");
        a->segmentation.setInput(
            FeaturePass::run(toArray(kite), kFeatureSettings, ProgressScope()));
        Seg::Parameters &p = a->segmentation.parameters();
        p.colourBits = 4;
        p.featureTol = 1.05f;
        p.imageTol = 2.03f;
        p.focus = 0.0f;
        p.reserved7 = 0.0f;
        p.interpolation = 0;
        p.resolution = kResolution;
        p.overlap = 1;
        p.histogramMode = 4;
        p.inFocusEdgeWidth = kInFocusEdgeWidth;
        a->segmentation.update(ProgressScope());

        bool found = false;
        for (int k = 0; k < Seg::kLevels; ++k)
            found = found || a->segmentation.hillList(k).size() > 1;
        if (found) {
            a->cells.cells.reference(
                const_cast<Seg::CellHistogramArray &>(a->segmentation.cellHistograms()));
            for (int k = 0; k < Seg::kLevels; ++k)
                a->cells.hills[std::size_t(k)] = a->segmentation.hillList(k);
        } else {
            a->cells = gradienttest::randomCells(
                tessel::utility::domainOf(a->segmentation.cellHistograms()), 5u);
        }
        return a;
    }();
    return *made;
}

void setCounters(benchmark::State &state)
{
    const double pixels = double(analysis().segmentation.featureImage().numElements());
    state.counters["megapixels"] = pixels / 1e6;
    state.SetItemsProcessed(state.iterations() * std::int64_t(pixels));
}

void BM_GradientStage(benchmark::State &state)
{
    const Analysis &a = analysis();
    platform::ProcessorCount::setOverride(int(state.range(0)));
    const GradientStage::Updater::Inputs inputs {a.segmentation.featureImage(), a.cells.cells,
                                                 a.cells.hills, kResolution};
    Pixel3Array image;
    Pixel3Array view;
    ByteArray edgeWidth;
    GradientStage::prepare(a.segmentation.domain(), image, view, edgeWidth);
    GradientBlocks blocks;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            GradientStage::run(inputs, a.segmentation.domain(), blocks, image, ProgressScope()));
    platform::ProcessorCount::setOverride(0);
    setCounters(state);
}

void BM_EdgeWidthStage(benchmark::State &state)
{
    const Analysis &a = analysis();
    Pixel3Array image;
    Pixel3Array view;
    ByteArray edgeWidth;
    GradientStage::prepare(a.segmentation.domain(), image, view, edgeWidth);
    for (auto _ : state) {
        EdgeWidthStage::run(a.cells.cells, a.cells.hills, a.segmentation.parameters(),
                            a.segmentation.domain(), image, ProgressScope());
        benchmark::DoNotOptimize(image.data());
    }
    setCounters(state);
}

} // namespace

// Argument: worker threads.
BENCHMARK(BM_GradientStage)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EdgeWidthStage)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
