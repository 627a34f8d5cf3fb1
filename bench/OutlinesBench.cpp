// Outlines of a 4-megapixel segmentation: a Voronoi partition into about 21,000 regions, traced,
// smoothed, thinned and corner-rounded with the default tuning values.

#include "engine/classification/ContourTracing.h"
#include "engine/classification/OutlineExtraction.h"
#include "engine/classification/OutlineSmoothing.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>

namespace {

using tessel::utility::Index2;
using tessel::utility::IntArray;
using tessel::utility::Rect;

constexpr int side = 2048; // 4 megapixels
// (2048 + 13) / 14 = 147 cells per side, so 147 x 147 = 21,609 seeds.
constexpr int cellSide = 14; // one seed per cell: (2048 / 14)^2, about 21,000 regions
// Two extra pixels on every side of the labels, which stay -1.
constexpr int mapFrame = 2; // as the analysis' label arrays
constexpr float regionsTolerance = 2.0f;

// Scrambles a 32-bit integer with xor-shifts and odd multipliers, giving a repeatable
// pseudo-random value for each input.
std::uint32_t mix(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A Voronoi labelling of the 2048 x 2048 domain: one jittered seed per 14 x 14 cell, and each
// pixel takes the label of the nearest seed it checks.
struct Partition
{
    Rect domain {Index2(0, 0), Index2(side - 1, side - 1)};
    IntArray labels;
    int regionCount = 0;

    Partition()
    {
        const int cells = (side + cellSide - 1) / cellSide;
        regionCount = cells * cells;
        // Hashing index * 2 + axis gives the row and the column offsets separate values; an offset
        // of 0 to 13 keeps each seed inside its own cell, e.g. cell (0, 1) has its column seed in
        // 14..27.
        const auto seed = [cells](int cellRow, int cellCol, int axis) {
            const std::uint32_t h = mix(std::uint32_t(cellRow * cells + cellCol) * 2 + axis);
            return (axis == 0 ? cellRow : cellCol) * cellSide + int(h % cellSide);
        };
        // The array spans -2..2049 on both axes; filling it with -1 leaves the frame at -1 once
        // the loop has written every inner pixel.
        tessel::utility::resizeTo(
            labels,
            Rect(Index2(-mapFrame, -mapFrame), Index2(side - 1 + mapFrame, side - 1 + mapFrame)));
        labels = -1;
        for (int r = 0; r < side; ++r) {
            for (int c = 0; c < side; ++c) {
                const int cellRow = r / cellSide;
                const int cellCol = c / cellSide;
                int best = std::numeric_limits<int>::max();
                int label = 0;
                // Only seeds of the pixel's own cell and its eight neighbours are compared, and
                // neighbours off the grid are skipped. Because the test is a strict less-than, a
                // tie goes to the first cell in row-major order.
                for (int i = cellRow - 1; i <= cellRow + 1; ++i) {
                    for (int j = cellCol - 1; j <= cellCol + 1; ++j) {
                        if (i < 0 || j < 0 || i >= cells || j >= cells)
                            continue;
                        const int dr = r - seed(i, j, 0);
                        const int dc = c - seed(i, j, 1);
                        const int d = dr * dr + dc * dc;
                        if (d < best) {
                            best = d;
                            // The label is the cell's row-major index, so labels run from 0 to
                            // regionCount - 1.
                            label = i * cells + j;
                        }
                    }
                }
                labels(r, c) = label;
            }
        }
    }
};

// The function-local static builds the partition on its first call and shares it with all three
// benchmarks; each of them calls this before its loop, so the build is never timed.
const Partition &partition()
{
    static const Partition p;
    return p;
}

classification::OutlineParameters defaultParameters()
{
    classification::OutlineParameters p;
    p.midPoints = 5;
    p.simplify = 0.6f;
    p.smooth = 0.4f;
    return p;
}

// Items are pixels, 2048 x 2048 per iteration; the outline count is the one from the last
// iteration.
void setCounters(benchmark::State &state, std::size_t outlines)
{
    state.SetItemsProcessed(state.iterations() * std::int64_t(side) * side);
    state.counters["regions"] = double(partition().regionCount);
    state.counters["outlines"] = double(outlines);
}

void BM_TraceContours(benchmark::State &state)
{
    const Partition &p = partition();
    std::vector<classification::ContourRecord> records;
    for (auto _ : state) {
        // The same record vector is passed every iteration; the count reported afterwards is its
        // size after the last trace.
        classification::traceContours(p.domain, p.labels, records);
        benchmark::DoNotOptimize(records.data());
    }
    setCounters(state, records.size());
}

void BM_SmoothThinRound(benchmark::State &state)
{
    const Partition &p = partition();
    std::vector<classification::ContourRecord> records;
    // Tracing runs once before the loop, so only smoothing, thinning and the two rounding passes
    // are timed.
    classification::traceContours(p.domain, p.labels, records);
    const classification::OutlineParameters parameters = defaultParameters();
    std::vector<classification::FloatPolyline> outlines;
    for (auto _ : state) {
        outlines.clear();
        classification::smoothContours(parameters.midPoints, records, outlines);
        classification::thinPolylines(outlines, parameters.simplify);
        // Corner rounding is applied twice per iteration, each time with the same strength of 0.4.
        classification::roundPolylineCorners(outlines, parameters.smooth);
        classification::roundPolylineCorners(outlines, parameters.smooth);
        benchmark::DoNotOptimize(outlines.data());
    }
    setCounters(state, outlines.size());
}

void BM_BuildOutlineRecords(benchmark::State &state)
{
    // Works on its own copy of the labels instead of the shared partition's array.
    IntArray labels = partition().labels.copy();
    const classification::OutlineParameters parameters = defaultParameters();
    int count = 0;
    for (auto _ : state) {
        classification::OutlineRecordArray records = classification::buildOutlineRecords(
            labels, partition().domain, parameters, regionsTolerance);
        count = records.count();
        benchmark::DoNotOptimize(records.data());
    }
    setCounters(state, std::size_t(count));
}

} // namespace

BENCHMARK(BM_TraceContours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmoothThinRound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildOutlineRecords)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
