// The watershed labels stage on a 4-megapixel gradient image made from a photograph
// (kite-2560x1600.jpg). Each pixel's colour difference to its right and lower neighbours, scaled
// to a byte, is an edge cost; bytes 0 and 1 are 255 minus that cost, so flat areas are high and
// edges low, as in the engine's gradient image. The margin repeats the nearest image pixel.

#include "engine/classification/WatershedLabels.h"
#include "testsupport/Photo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace {

using classification::WatershedLabels;
using tessel::utility::Index2;
using tessel::utility::Pixel3;
using tessel::utility::Pixel3Array;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

constexpr const char *photoName = "kite-2560x1600.jpg";
/// Byte scale of the made-up gradient, chosen so that the tolerances below leave some hundreds of
/// regions to some tens: offsets 3 (imageTol 1.5), 5 (2.03) and 11 (4.0).
constexpr float byteScale = 8.0f;
/// Colour differences are summed over three channels; this brings common edges near 255.
constexpr double costPerDifference = 0.75;

struct Gradient
{
    Pixel3Array image;
    Rect domain;
};

const Gradient &gradient()
{
    static const Gradient made = [] {
        const testsupport::Photo p = testsupport::loadTestPhoto(photoName);
        const auto at = [&](int x, int y) {
            x = std::clamp(x, 0, p.width - 1);
            y = std::clamp(y, 0, p.height - 1);
            return p.bgra.data() + (std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 4;
        };
        const auto difference = [](const std::uint8_t *a, const std::uint8_t *b) {
            int sum = 0;
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(a[c]) - int(b[c]));
            return sum;
        };

        const int m = WatershedLabels::kGradientMargin;
        Gradient g;
        g.domain = Rect(Index2(0, 0), Index2(p.height - 1, p.width - 1));
        g.image.resize(p.height + 2 * m, p.width + 2 * m);
        g.image.reindexSelf(Index2(-m, -m));
        for (int y = -m; y < p.height + m; ++y) {
            for (int x = -m; x < p.width + m; ++x) {
                const std::uint8_t *here = at(x, y);
                const int d
                    = std::max(difference(here, at(x + 1, y)), difference(here, at(x, y + 1)));
                const double cost = std::clamp(d * costPerDifference, 0.0, 255.0);
                const auto level = static_cast<unsigned char>(255.0 - cost);
                g.image(y, x) = Pixel3(level, level, 0);
            }
        }
        return g;
    }();
    return made;
}

void BM_LabelsStage(benchmark::State &state)
{
    const Gradient &g = gradient();
    const float imageTol = float(state.range(0)) / 100.0f;
    int labelCount = 0;
    for (auto _ : state) {
        const WatershedLabels labels
            = WatershedLabels::flood(g.image, g.domain, imageTol, byteScale, ProgressScope());
        labelCount = labels.labelCount;
        benchmark::DoNotOptimize(labels.labels.data());
    }
    const Index2 extent = tessel::utility::plusOneExpr(g.domain);
    state.SetItemsProcessed(state.iterations() * std::int64_t(extent(0)) * extent(1));
    state.counters["megapixels"] = double(extent(0)) * extent(1) / 1e6;
    state.counters["offset"] = WatershedLabels::levelOffset(imageTol, byteScale);
    state.counters["labels"] = labelCount;
}

} // namespace

// imageTol x 100: 1.5, 2.03 (the usual setting) and 4.0 (the largest).
BENCHMARK(BM_LabelsStage)->Arg(150)->Arg(203)->Arg(400)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
