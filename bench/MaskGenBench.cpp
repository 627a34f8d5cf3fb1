// The cut-out of a photograph as the host asks for it after a stroke: a 2560 x 1600 target from a
// 1280 x 800 status image (scale 2), keep inside an ellipse, delete outside, and a blend band of
// about 12 % of the pixels across the rim, 8-bit. Whole-image requests, no auto fill.

#include "engine/interface/NyEngine.h"
#include "testsupport/Photo.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int workingWidth = 1280;
constexpr int workingHeight = 800;
constexpr int scale = 2;

// Half-width of the blend band in normalised ellipse radius: about 12 % of the pixels.
constexpr double bandHalfWidth = 0.078;
constexpr double ellipseRadius = 0.35; // of each side

std::vector<std::uint8_t> ellipseStatus(int rows, int columns, double *bandShare)
{
    std::vector<std::uint8_t> status(std::size_t(rows) * std::size_t(columns));
    const double cy = rows / 2.0, cx = columns / 2.0;
    const double ay = ellipseRadius * rows, ax = ellipseRadius * columns;
    long band = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double dy = (r - cy) / ay, dx = (c - cx) / ax;
            const double radius = std::sqrt(dy * dy + dx * dx);
            std::uint8_t &s = status[std::size_t(r) * std::size_t(columns) + std::size_t(c)];
            if (radius < 1.0 - bandHalfWidth) {
                s = NyStatusKeep;
            } else if (radius < 1.0 + bandHalfWidth) {
                s = NyStatusBlend;
                ++band;
            } else {
                s = NyStatusDelete;
            }
        }
    *bandShare = double(band) / (double(rows) * double(columns));
    return status;
}

void BM_GenerateMaskScale2(benchmark::State &state)
{
    testsupport::Photo photo = testsupport::loadTestPhoto("kite-2560x1600.jpg");
    if (photo.width != workingWidth * scale || photo.height != workingHeight * scale)
        photo = testsupport::resized(photo, workingWidth * scale, workingHeight * scale);

    // The working image as the host makes it, by the engine's own reduction.
    std::vector<std::uint8_t> working(std::size_t(workingWidth) * workingHeight * 4);
    NyImage source {photo.width, photo.height, photo.stride(), NyFormatRgba8, photo.bgra.data()};
    const NyImage workingRecord {workingWidth, workingHeight, 4 * workingWidth, NyFormatRgba8,
                                 working.data()};
    if (NyScaleImage(workingRecord, source) != NyOk) {
        state.SkipWithError("NyScaleImage failed");
        return;
    }

    NyLibrary *library = NyInit();
    NyImage *image = NyNewStatusImage(library, workingRecord);
    NySession *session = NyBeginSession(library, workingRecord);
    session->analysed = 1; // mask generation reads nothing of the analysis but its flag

    double bandShare = 0.0;
    std::vector<std::uint8_t> status = ellipseStatus(workingHeight, workingWidth, &bandShare);
    const NyMaskRect statuses {
        0, 0, NyImage {workingWidth, workingHeight, workingWidth, NyFormatStatus, status.data()}};
    NySetStatus(session, image, &statuses);

    std::vector<std::uint8_t> cutOut(photo.bgra.size());
    const NyImage target {photo.width, photo.height, photo.stride(), NyFormatRgba8, cutOut.data()};
    for (auto _ : state) {
        if (NyGenerateMask(session, nullptr, target, source, image, nullptr, 0, 0.75f, 0.0f,
                           nullptr, 0)
            != NyOk)
            state.SkipWithError("NyGenerateMask failed");
        benchmark::ClobberMemory();
    }
    state.counters["band%"] = 100.0 * bandShare;
    state.SetItemsProcessed(state.iterations() * std::int64_t(photo.width) * photo.height);
    NyFinish(library);
}
BENCHMARK(BM_GenerateMaskScale2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
