// A size-3 despeckle as it runs after every stroke: an exact delete stroke over most of the
// working image, speckled with unpainted single pixels and two-by-two gaps, then the despeckle
// that fills them. Only the despeckle is timed; the stroke is undone and repeated between runs.

#include "engine/interface/NyEngine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int speckleEvery = 200; // one gap per this many pixels on average
constexpr unsigned char despeckleSize = 3;

struct Stroke
{
    int side;
    std::vector<std::uint8_t> rgba;
    std::vector<std::uint8_t> mask;
    NyLibrary *library = nullptr;
    NyImage *image = nullptr;
    NySession *session = nullptr;

    explicit Stroke(int side)
        : side(side), rgba(std::size_t(side) * side * 4, 255), mask(std::size_t(side) * side, 0)
    {
        paintSpeckledDisc();
        const NyImage record {side, side, 4 * side, NyFormatRgba8, rgba.data()};
        library = NyInit();
        image = NyNewStatusImage(library, record);
        session = NyBeginSession(library, record);
        session->analysed = 1; // the despeckle reads nothing of the analysis
    }
    ~Stroke() { NyFinish(library); }

    /// A disc over most of the image, with single-pixel and two-by-two gaps scattered in it.
    void paintSpeckledDisc()
    {
        const double centre = side / 2.0;
        const double radius = side * 0.48;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const double dx = x - centre, dy = y - centre;
                mask[std::size_t(y) * side + x] = dx * dx + dy * dy <= radius * radius;
            }
        std::mt19937 random(7);
        const std::size_t gaps = mask.size() / speckleEvery;
        for (std::size_t i = 0; i < gaps; ++i) {
            const int x = int(random() % std::uint32_t(side - 1));
            const int y = int(random() % std::uint32_t(side - 1));
            const int extent = (i % 2 == 0) ? 1 : 2;
            for (int r = y; r < y + extent; ++r)
                for (int c = x; c < x + extent; ++c)
                    mask[std::size_t(r) * side + c] = 0;
        }
    }

    void paint()
    {
        NyBeginUndoStep(session);
        NyMaskRect rect {0, 0, NyImage {side, side, side, NyFormatStatus, mask.data()}};
        NySelect(session, 0, image, &rect, NyStatusDelete, NyStatusUnassigned, 0.0f, nullptr);
    }
};

void BM_DespeckleAfterStroke(benchmark::State &state)
{
    const int side = int(state.range(0));
    Stroke stroke(side);
    for (auto _ : state) {
        state.PauseTiming();
        NyUndo(stroke.session);
        stroke.paint();
        state.ResumeTiming();
        if (NyDespeckleSelection(stroke.session, stroke.image, despeckleSize) != NyOk)
            state.SkipWithError("despeckle failed");
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(side) * side);
    state.counters["megapixels"] = double(side) * side / 1e6;
}

} // namespace

BENCHMARK(BM_DespeckleAfterStroke)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
