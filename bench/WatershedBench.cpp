// The watershed floods on a 4-megapixel relief made from a photograph (kite-2560x1600.jpg): the
// level of a pixel is 255 minus its luminance gradient magnitude, so that flat areas are hills
// and edges are valleys, as in the engine's gradient image. The image lies inside a one-pixel
// ring of barrier label 0. The cell flood runs on the six-channel histogram of the same photo
// (colour and 3x3 mean colour, at two bits less than full resolution).

#include "engine/watershed/Watershed.h"
#include "testsupport/Photo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

using classification::CellKey;
using classification::LabelTable;
using classification::LevelMap;
using classification::Watershed;
using tessel::utility::Index2;
using tessel::utility::IntArray;
using tessel::utility::Pixel3;
using tessel::utility::Pixel3Array;
using tessel::utility::ProgressScope;

constexpr const char *photoName = "kite-2560x1600.jpg";
constexpr int ringLabel = 0;
// Drops two low bits of each byte, so channel values 0..255 become 0..63 in the histogram keys.
constexpr int histogramShift = 2;

struct Relief
{
    // Reindexed so the image occupies (0, 0)..(rows - 1, columns - 1) and the frame lies at rows
    // and columns -1 and rows or columns.
    Pixel3Array levels; ///< the image grown by one pixel on every side
    int rows = 0;
    int columns = 0;
};

const testsupport::Photo &photo()
{
    // Loaded on the first call and kept for the process; relief() and histogram() both read it.
    static const testsupport::Photo loaded = testsupport::loadTestPhoto(photoName);
    return loaded;
}

// Coordinates are clamped, so pixels outside the photo repeat the edge pixels. The bytes are in
// BGRA order, so px[0] is blue with weight 0.114 and px[2] is red with weight 0.299.
double luminance(const testsupport::Photo &p, int x, int y)
{
    x = std::clamp(x, 0, p.width - 1);
    y = std::clamp(y, 0, p.height - 1);
    const std::uint8_t *px = p.bgra.data() + (std::size_t(y) * p.width + x) * 4;
    return 0.114 * px[0] + 0.587 * px[1] + 0.299 * px[2];
}

const Relief &relief()
{
    // An immediately invoked lambda fills the static once; later calls return the same relief.
    static const Relief made = [] {
        const testsupport::Photo &p = photo();
        Relief r;
        r.rows = p.height;
        r.columns = p.width;
        // The array has height + 2 rows and width + 2 columns. After reindexing its lower bound is
        // (-1, -1), and setting everything to zero leaves the frame pixels at level 0.
        r.levels.resize(p.height + 2, p.width + 2);
        r.levels.reindexSelf(Index2(-1, -1));
        r.levels = Pixel3(0, 0, 0);
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                // Sobel magnitude, clamped to a byte in floating point.
                const double gx = luminance(p, x + 1, y - 1) + 2 * luminance(p, x + 1, y)
                    + luminance(p, x + 1, y + 1) - luminance(p, x - 1, y - 1)
                    - 2 * luminance(p, x - 1, y) - luminance(p, x - 1, y + 1);
                const double gy = luminance(p, x - 1, y + 1) + 2 * luminance(p, x, y + 1)
                    + luminance(p, x + 1, y + 1) - luminance(p, x - 1, y - 1)
                    - 2 * luminance(p, x, y - 1) - luminance(p, x + 1, y - 1);
                // Dividing by 4 maps the Sobel response to bytes. For example, a vertical step
                // from 0 to 255 gives gx = 1020 and gy = 0, so g = 255 and the level is 0, the
                // bottom of a valley.
                const double g = std::clamp(std::sqrt(gx * gx + gy * gy) / 4.0, 0.0, 255.0);
                const auto level = static_cast<unsigned char>(255.0 - g);
                // The first two channels hold the level, and the third holds the gradient itself.
                r.levels(y, x) = Pixel3(level, level, static_cast<unsigned char>(g));
            }
        }
        return r;
    }();
    return made;
}

IntArray framedLabels(const Relief &r)
{
    // Same shape and the same lower bound (-1, -1) as the levels, so a label and a level share
    // indices.
    IntArray labels(r.levels.shape());
    labels.reindexSelf(r.levels.lbound());
    return labels;
}

void resetLabels(IntArray &labels)
{
    labels = ringLabel;
    // Everything is first set to the ring label 0. Then the inner block 0..ubound - 1 on each
    // axis, which is exactly the image because ubound equals rows or columns, is set to -1 for
    // unlabelled.
    labels(blitz::Range(0, labels.ubound(0) - 1), blitz::Range(0, labels.ubound(1) - 1)) = -1;
}

void setCounters(benchmark::State &state, const Relief &r, int labelCount)
{
    state.SetItemsProcessed(state.iterations() * std::int64_t(r.rows) * r.columns);
    state.counters["megapixels"] = double(r.rows) * r.columns / 1e6;
    state.counters["labels"] = labelCount;
}

void BM_BucketFlood(benchmark::State &state)
{
    const Relief &r = relief();
    IntArray labels = framedLabels(r);
    int labelCount = 0;
    for (auto _ : state) {
        // The label reset is kept out of the timing; only building the flood state and flooding
        // are measured.
        state.PauseTiming();
        resetLabels(labels);
        state.ResumeTiming();
        // The argument is the level offset passed to the flood: 0 or 8, as registered below.
        Watershed::BucketFloodState flood(r.levels, labels, int(state.range(0)));
        // Taking label 0 first reserves it for the ring, so the flood numbers its basins from 1.
        flood.labelTable().newLabel(); // the ring's label 0
        Watershed::floodBuckets(flood, ProgressScope());
        // The table's next label after flooding, counting the ring's label too.
        labelCount = flood.labelTable().next;
    }
    setCounters(state, r, labelCount);
}

void BM_ImageFlood(benchmark::State &state)
{
    const Relief &r = relief();
    IntArray labels = framedLabels(r);
    int labelCount = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetLabels(labels);
        state.ResumeTiming();
        Watershed::ImageFloodState flood(r.levels, labels, int(state.range(0)));
        flood.contacts().newLabel(); // the ring's label 0
        Watershed::floodInner(flood, ProgressScope());
        labelCount = flood.contacts().size();
    }
    setCounters(state, r, labelCount);
}

LevelMap histogram()
{
    const testsupport::Photo &p = photo();
    LevelMap map;
    // Reads channel c (0 blue, 1 green, 2 red) of a pixel, clamping coordinates to the photo like
    // luminance does.
    auto channel = [&](int x, int y, int c) {
        x = std::clamp(x, 0, p.width - 1);
        y = std::clamp(y, 0, p.height - 1);
        return int(p.bgra[(std::size_t(y) * p.width + x) * 4 + c]);
    };
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            CellKey key;
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        sum += channel(x + dx, y + dy, c);
                // Bytes 0..2 are the pixel's own channels and bytes 3..5 are its 3 x 3 means, all
                // shifted. For example, a channel of 200 with a neighbourhood sum of 1800 gives 50
                // and 200 / 9 >> 2 = 50.
                key[std::size_t(c)]
                    = static_cast<unsigned char>(channel(x, y, c) >> histogramShift);
                key[std::size_t(c) + 3] = static_cast<unsigned char>((sum / 9) >> histogramShift);
            }
            // The index that insert returns is used to add one to that key's count, so the count
            // of a cell is the number of pixels with its key.
            ++map[map.insert(key)].count;
        }
    }
    return map;
}

void BM_CellFlood(benchmark::State &state)
{
    LevelMap map = histogram();
    int labelCount = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Every cell is set back to unlabelled outside the timing, because floodCells labels the
        // map in place.
        for (auto &cell : map)
            cell.label = -1;
        state.ResumeTiming();
        // A fresh table each iteration, so label numbering restarts for each flood.
        LabelTable table;
        labelCount = Watershed::floodCells(map, table, ProgressScope());
    }
    // Items are histogram cells, not pixels.
    state.SetItemsProcessed(state.iterations() * std::int64_t(map.size()));
    state.counters["cells"] = map.size();
    state.counters["labels"] = labelCount;
}

void BM_BuildHistogram(benchmark::State &state)
{
    int cells = 0;
    // Times the whole histogram build, including the map's growth from empty.
    for (auto _ : state)
        cells = histogram().size();
    state.counters["cells"] = cells;
}

} // namespace

// Level offsets: none, and a typical one of the labels stage (ln 2 at a byte scale of 12).
BENCHMARK(BM_BucketFlood)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);
// Same offsets as the bucket flood, on the same framed relief.
BENCHMARK(BM_ImageFlood)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellFlood)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildHistogram)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
