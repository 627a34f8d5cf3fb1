/*
 * Times four pieces of the matting work on the kite photograph: NyScaleImage at reduction factors
 * 2, 4 and 8, the geodesic distance of a status map, building keep and delete octave pyramids, and
 * region-mask generation. The last three run on a working image of about 2 megapixels. The
 * photograph and its resized copy are loaded once through function statics. workingImage wraps the
 * copy's bytes without copying them. ellipseStatus supplies the keep, blend and delete map and the
 * share of blend pixels that each benchmark reports as its band% counter.
 */
#include "engine/interface/NyEngine.h"
#include "engine/matting/GeodesicDistance.h"
#include "engine/matting/OctavePyramid.h"
#include "engine/matting/RegionMask.h"
#include "testsupport/Photo.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using tessel::utility::ByteArray;
using tessel::utility::Colour;
using tessel::utility::ColourArray;
using tessel::utility::Index2;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

constexpr int workingWidth = 1800;
// 1800 x 1112 is 2,001,600 pixels.
constexpr int workingHeight = 1112; // about 2 MP

// Half-width of the blend band in normalised ellipse radius: about 12 % of the pixels.
constexpr double bandHalfWidth = 0.078;

const testsupport::Photo &kite()
{
    // Loaded on the first call only and kept for the process.
    static const testsupport::Photo photo = testsupport::loadTestPhoto("kite-2560x1600.jpg");
    return photo;
}

const testsupport::Photo &workingPhoto()
{
    // Resized once, on the first call, from the cached photograph.
    static const testsupport::Photo photo
        = testsupport::resized(kite(), workingWidth, workingHeight);
    return photo;
}

ColourArray<unsigned char> workingImage()
{
    // The array views the cached photo's bytes in place and never frees them, so any write through
    // it would change the cached photo; const_cast is needed because the view takes a non-const
    // pointer.
    testsupport::Photo &photo = const_cast<testsupport::Photo &>(workingPhoto());
    return ColourArray<unsigned char>(reinterpret_cast<Colour<unsigned char> *>(photo.bgra.data()),
                                      blitz::shape(photo.height, photo.width),
                                      blitz::neverDeleteData);
}

// Keep inside an ellipse, delete outside, blend on a band across its rim.
ByteArray ellipseStatus(int rows, int columns, double *bandShare)
{
    ByteArray status(rows, columns);
    const double cy = rows / 2.0, cx = columns / 2.0;
    // The ellipse is centred, and its radii are 35 % of each side, so a normalised radius of 1
    // lies on its rim.
    const double ay = 0.35 * rows, ax = 0.35 * columns;
    long band = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const double dy = (r - cy) / ay, dx = (c - cx) / ax;
            const double radius = std::sqrt(dy * dy + dx * dx);
            // With a half-width of 0.078, a radius below 0.922 is keep, 0.922 up to 1.078 is
            // blend, and anything beyond is delete.
            if (radius < 1.0 - bandHalfWidth) {
                status(r, c) = NyStatusKeep;
            } else if (radius < 1.0 + bandHalfWidth) {
                status(r, c) = NyStatusBlend;
                ++band;
            } else {
                status(r, c) = NyStatusDelete;
            }
        }
    }
    *bandShare = double(band) / (double(rows) * double(columns));
    return status;
}

void BM_ScaleImage(benchmark::State &state)
{
    const int factor = int(state.range(0));
    const testsupport::Photo &source = kite();
    // Ceiling division, so a remainder still gets a target pixel: 2560 / 8 gives 320, and a width
    // of 2561 at factor 2 would give 1281.
    const int width = (source.width + factor - 1) / factor;
    const int height = (source.height + factor - 1) / factor;
    std::vector<std::uint8_t> target(std::size_t(width) * std::size_t(height) * 4);
    // NyImage holds a non-const pointer, hence the const_cast on the cached photo.
    const NyImage sourceRecord {source.width, source.height, source.stride(), NyFormatRgba8,
                                const_cast<std::uint8_t *>(source.bgra.data())};
    const NyImage targetRecord {width, height, 4 * width, NyFormatRgba8, target.data()};
    for (auto _ : state) {
        if (NyScaleImage(targetRecord, sourceRecord) != NyOk)
            state.SkipWithError("NyScaleImage failed");
        benchmark::ClobberMemory();
    }
    // Items are source pixels, so rates at different factors compare against the same input size.
    state.SetItemsProcessed(state.iterations() * std::int64_t(source.width) * source.height);
}
BENCHMARK(BM_ScaleImage)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_GeodesicDistance(benchmark::State &state)
{
    double bandShare = 0.0;
    // The status map is built once, outside the timing.
    const ByteArray status = ellipseStatus(workingHeight, workingWidth, &bandShare);
    for (auto _ : state) {
        classification::DistancePairArray distances
            = classification::geodesicDistance(status, ProgressScope());
        benchmark::DoNotOptimize(distances.data());
    }
    state.counters["band%"] = 100.0 * bandShare;
    state.SetItemsProcessed(state.iterations() * std::int64_t(workingWidth) * workingHeight);
}
BENCHMARK(BM_GeodesicDistance)->Unit(benchmark::kMillisecond);

void BM_OctavePyramids(benchmark::State &state)
{
    double bandShare = 0.0;
    const ByteArray status = ellipseStatus(workingHeight, workingWidth, &bandShare);
    const ColourArray<unsigned char> colours = workingImage();
    // The pyramids cover the whole status domain.
    const Rect model = tessel::utility::domainOf(status);
    for (auto _ : state) {
        // The pyramids are declared inside the loop, so their construction is timed along with the
        // building.
        classification::OctavePyramid keep, drop;
        // One pyramid is built from the keep pixels and one from the delete pixels of the same
        // map.
        classification::buildOctavePyramid<unsigned char>(status, model, NyStatusKeep, keep,
                                                          colours, ProgressScope());
        classification::buildOctavePyramid<unsigned char>(status, model, NyStatusDelete, drop,
                                                          colours, ProgressScope());
        benchmark::DoNotOptimize(keep.data());
        benchmark::DoNotOptimize(drop.data());
    }
    state.counters["band%"] = 100.0 * bandShare;
}
BENCHMARK(BM_OctavePyramids)->Unit(benchmark::kMillisecond);

// The whole pass at scale 1 (pyramids included); the distances and blend map are made outside
// the timing, the work marks are restored between runs.
void BM_RegionMask8(benchmark::State &state)
{
    double bandShare = 0.0;
    // Not const, because the loop rewrites its bytes before every pass.
    ByteArray status = ellipseStatus(workingHeight, workingWidth, &bandShare);
    const ColourArray<unsigned char> source = workingImage();
    ColourArray<unsigned char> target(workingHeight, workingWidth);
    const Rect region = tessel::utility::domainOf(status);
    const classification::DistancePairArray distances
        = classification::geodesicDistance(status, ProgressScope());
    ByteArray blendMap(workingHeight, workingWidth);
    // The blend map is all zero for every pass.
    blendMap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The OR runs before the AND on every pixel, both outside the timing.
        status |= classification::maskToDo;
        status &= 0x8F;
        state.ResumeTiming();
        // The same rectangle serves as both region arguments, and the working image is passed both
        // as source and as the final colour argument.
        classification::generateRegionMask<classification::MaskFormat::Rgba8>(
            1.0f, target, source, status, region, region,
            tessel::utility::Vec<float, 2>(1.0f, 1.0f), blendMap, distances, source,
            ProgressScope());
        // Keeps the writes to target from being dropped as unused.
        benchmark::ClobberMemory();
    }
    state.counters["band%"] = 100.0 * bandShare;
}
BENCHMARK(BM_RegionMask8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
