#include "engine/classification/GlobalClassification.h"

#include "engine/classification/WorkerPool.h"
#include "engine/interface/FaultInjection.h"
#include "engine/watershed/CellNeighbours.h"
#include "engine/watershed/Watershed.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

namespace classification {

using tessel::utility::IntArray;
using tessel::utility::Pixel6;
using tessel::utility::Pixel6Array;
using tessel::utility::ProgressScope;

namespace {

using Classification = GlobalClassification<unsigned char, 6, int>;

/// Share of classify's range taken by the histograms; the floods take the rest.
constexpr float kHistogramShare = 0.2f;
/// Share of the histogram range taken by the pixel pass of level 0; each coarser level then takes
/// half of what is left, the coarsest all of it.
constexpr float kFinestLevelShare = 0.5f;
/// The pixel passes report at the start of rows whose index has these bits clear.
constexpr int kHistogramReportRowMask = 0x7FF;
constexpr int kPartitionReportRowMask = 0x3FF;
/// Bands of rows per worker in the level-0 count: a few, so that the pool stays busy, but not
/// many, since every band's cells are merged on one thread.
constexpr int kCountBandsPerWorker = 2;
/// Cells per work item of the neighbour lookups.
constexpr int kNeighbourBlockCells = 4096;
/// Rows per work item of the partition.
constexpr int kPartitionBandRows = 32;
/// The cell passes report every this many cells.
constexpr int kSubsampleReportInterval = 65535;

CellKey keyAt(const Pixel6 &pixel, int level)
{
    CellKey key;
    for (std::size_t c = 0; c < key.size(); ++c)
        key[c] = static_cast<unsigned char>(pixel(static_cast<int>(c)) >> level);
    return key;
}

CellKey halved(const CellKey &key)
{
    CellKey result;
    for (std::size_t c = 0; c < key.size(); ++c)
        result[c] = static_cast<unsigned char>(key[c] >> 1);
    return result;
}

void requireLevel(int level)
{
    if (level < 0 || level >= Classification::kLevelCount)
        throw std::out_of_range("colour classification: level outside 0..6");
}

/// Calls visit(element) for every element of a row, left to right, stepping a pointer rather
/// than computing each element's index.
template<class Array, class Visit> void forEachInRow(Array &array, int row, Visit visit)
{
    const int first = array.lbound(1);
    const int last = array.ubound(1);
    const auto stride = array.stride(1);
    auto *element = &array(row, first);
    for (int c = first; c <= last; ++c, element += stride)
        visit(*element);
}

/// Counts the keys of rows first .. end - 1 into `map`, in storage order.
void countRows(const Pixel6Array &features, int first, int end, LevelMap &map)
{
    // Neighbouring pixels often share their key; remembering the last cell saves most lookups.
    int lastCell = -1;
    CellKey lastKey {};
    for (int r = first; r < end; ++r) {
        forEachInRow(features, r, [&](const Pixel6 &pixel) {
            const CellKey key = keyAt(pixel, 0);
            if (lastCell < 0 || key != lastKey) {
                lastCell = map.insert(key);
                lastKey = key;
            }
            map[lastCell].count += 1;
        });
    }
}

/// Level 0: counts every pixel's key. Bands of rows are counted into maps of their own on the
/// worker pool, then merged band by band in row order, each band's cells in the order they first
/// occurred: a key enters the level map where its first pixel in storage order would have put
/// it, so cells are numbered exactly as one pass over all pixels numbers them.
void countPixels(const Pixel6Array &features, LevelMap &map, ProgressScope scope)
{
    if (features.numElements() == 0)
        return;
    const int firstRow = features.lbound(0);
    const int rows = features.extent(0);
    WorkerPool pool;
    const int bandCount = std::max(1, std::min(rows, kCountBandsPerWorker * pool.threadCount()));
    const auto bandStart
        = [&](int band) { return firstRow + int(std::int64_t(rows) * band / bandCount); };

    std::vector<LevelMap> bandMaps(static_cast<std::size_t>(bandCount));
    int nextBand = 0;
    const auto take = [&](int &band) {
        if (nextBand == bandCount)
            return false;
        band = nextBand++;
        // Reports at the start of every 2048th row, the first included, in row order.
        for (int r = bandStart(band); r < bandStart(band + 1); ++r) {
            if ((r & kHistogramReportRowMask) == 0)
                scope.report(float(r - firstRow) / float(rows));
        }
        return true;
    };
    // Out of memory stays what it is on the calling thread (std::bad_alloc), not a worker failure.
    std::atomic<bool> outOfMemory {false};
    pool.run<int>(take, [&](int band) {
        try {
            countRows(features, bandStart(band), bandStart(band + 1), bandMaps[std::size_t(band)]);
        } catch (const std::bad_alloc &) {
            outOfMemory = true;
        }
    });
    if (outOfMemory)
        throw std::bad_alloc();

    std::size_t cells = 0;
    for (const LevelMap &band : bandMaps)
        cells += std::size_t(band.size());
    map.reserve(int(std::min<std::size_t>(cells, std::size_t(INT_MAX - 1))));
    for (const LevelMap &band : bandMaps) {
        for (const CellEntry &cell : band)
            map[map.insert(cell.key)].count += cell.count;
    }
}

/// Level k from level k - 1: every finer cell adds its count to the cell of its halved key.
void subsample(const LevelMap &finer, LevelMap &coarser, ProgressScope scope)
{
    const int cells = finer.size();
    for (int i = 0; i < cells; ++i) {
        if (i % kSubsampleReportInterval == 0)
            scope.report(float(i) / float(cells));
        const CellEntry &cell = finer[i];
        const int target = coarser.insert(halved(cell.key));
        coarser[target].count += cell.count;
    }
    scope.report(1.0f);
}

} // namespace

/// Floods one level per call: the level's map with the level's label table, storing the label
/// count as the level's partition count. Each call touches only its own level, so calls for
/// different levels may run at once on different threads.
template<int Levels> class GlobalClassification<unsigned char, 6, int>::Watershedder
{
public:
    Watershedder(std::array<int, Levels> &partitionCounts, std::array<LevelMap, Levels> &levelMaps,
                 const std::array<CellNeighbours, Levels> &neighbours,
                 std::array<LabelTable, Levels> &labelTables)
        : partitionCounts_(partitionCounts), levelMaps_(levelMaps), neighbours_(neighbours),
          labelTables_(labelTables)
    {
    }

    void operator()(int level) const
    {
        const auto index = static_cast<std::size_t>(level);
        // The flood's seed list and queue grow with the level's cells.
        nymask::FaultInjection::noteAllocation();
        partitionCounts_[index] = Watershed::floodCells(levelMaps_[index], neighbours_[index],
                                                        labelTables_[index], ProgressScope());
    }

private:
    std::array<int, Levels> &partitionCounts_;
    std::array<LevelMap, Levels> &levelMaps_;
    const std::array<CellNeighbours, Levels> &neighbours_;
    std::array<LabelTable, Levels> &labelTables_;
};

GlobalClassification<unsigned char, 6, int>::GlobalClassification()
{
    partitionCounts_.fill(kUnset);
}

void GlobalClassification<unsigned char, 6, int>::reset(const Pixel6Array &features)
{
    features_.reference(features);
    for (LevelMap &map : levelMaps_)
        map.clear();
    partitionCounts_.fill(kUnset);
}

void GlobalClassification<unsigned char, 6, int>::classify(ProgressScope scope)
{
    if (isClassified())
        return;
    // Every cell counts in an unsigned int, so the image must not hold more pixels than that.
    if (static_cast<unsigned long long>(features_.numElements()) > UINT_MAX)
        throw std::length_error("colour classification: too many pixels to count");

    buildHistograms(scope.subScope(kHistogramShare));
    floodLevels();
}

void GlobalClassification<unsigned char, 6, int>::buildHistograms(ProgressScope scope)
{
    // A classification interrupted earlier may have left counts or labels behind; histograms are
    // always built from scratch so that a cell never counts a pixel twice.
    for (LevelMap &map : levelMaps_)
        map.clear();
    partitionCounts_.fill(kUnset);

    countPixels(features_, levelMaps_[0], scope.subScope(kFinestLevelShare));
    float levelEnd = kFinestLevelShare;
    for (int level = 1; level < kLevelCount; ++level) {
        levelEnd = level == kLevelCount - 1 ? 1.0f : levelEnd + 0.5f * (1.0f - levelEnd);
        subsample(levelMaps_[static_cast<std::size_t>(level - 1)],
                  levelMaps_[static_cast<std::size_t>(level)], scope.subScope(levelEnd));
    }
}

void GlobalClassification<unsigned char, 6, int>::floodLevels()
{
    WorkerPool pool;

    // 1. The neighbours of every cell of every level, looked up in blocks of cells on the pool:
    //    the level-0 flood dominates the stage, and without the lookups it is mostly queue work.
    std::array<CellNeighbours, kLevelCount> neighbours;
    for (int level = 0; level < kLevelCount; ++level)
        neighbours[std::size_t(level)] = CellNeighbours(levelMaps_[std::size_t(level)]);
    struct Block
    {
        int level;
        int first;
    };
    int nextBlockLevel = 0;
    int nextBlockCell = 0;
    const auto takeBlock = [&](Block &block) {
        while (nextBlockLevel < kLevelCount
               && nextBlockCell >= levelMaps_[std::size_t(nextBlockLevel)].size()) {
            ++nextBlockLevel;
            nextBlockCell = 0;
        }
        if (nextBlockLevel == kLevelCount)
            return false;
        block = Block {nextBlockLevel, nextBlockCell};
        nextBlockCell += kNeighbourBlockCells;
        return true;
    };
    pool.run<Block>(takeBlock, [&](const Block &block) {
        const LevelMap &map = levelMaps_[std::size_t(block.level)];
        neighbours[std::size_t(block.level)].lookUp(
            map, block.first, std::min(map.size(), block.first + kNeighbourBlockCells));
    });

    // 2. One flood per level.
    nextLevel_ = kLevelCount - 1;
    const Watershedder<kLevelCount> watershedder(partitionCounts_, levelMaps_, neighbours,
                                                 labelTables_);
    pool.run<int>([this](int &level) { return takeLevel(level); }, watershedder);
}

bool GlobalClassification<unsigned char, 6, int>::takeLevel(int &level)
{
    if (nextLevel_ < 0)
        return false;
    level = nextLevel_--;
    return true;
}

int GlobalClassification<unsigned char, 6, int>::partition(int level, IntArray &labels,
                                                           ProgressScope scope) const
{
    requireLevel(level);
    if (features_.numElements() == 0)
        return partitionCount(level);
    for (int d = 0; d < 2; ++d) {
        if (labels.lbound(d) > features_.lbound(d) || labels.ubound(d) < features_.ubound(d))
            throw std::invalid_argument(
                "colour classification: the label image does not cover the feature image");
    }

    const LevelMap &map = levelMaps_[static_cast<std::size_t>(level)];
    const int firstRow = features_.lbound(0);
    const int firstColumn = features_.lbound(1);
    const int rows = features_.extent(0);
    const int endRow = firstRow + rows;

    // Rows are independent: bands of them go to the worker pool, and the dispenser reports at the
    // start of every 1024th row as it hands out the band holding it, so reports stay in row order.
    int nextRow = firstRow;
    const auto take = [&](int &bandStart) {
        if (nextRow >= endRow)
            return false;
        bandStart = nextRow;
        nextRow = std::min(endRow, nextRow + kPartitionBandRows);
        for (int r = bandStart; r < nextRow; ++r) {
            if ((r & kPartitionReportRowMask) == 0)
                scope.report(float(r - firstRow) / float(rows));
        }
        return true;
    };
    const auto labelBand = [&](int bandStart) {
        const int bandEnd = std::min(endRow, bandStart + kPartitionBandRows);
        // As in the histogram pass, neighbouring pixels mostly share their cell.
        bool haveLast = false;
        CellKey lastKey {};
        int lastLabel = kNoClass;
        const auto outStride = labels.stride(1);
        for (int r = bandStart; r < bandEnd; ++r) {
            int *out = &labels(r, firstColumn);
            forEachInRow(features_, r, [&](const Pixel6 &pixel) {
                const CellKey key = keyAt(pixel, level);
                if (!haveLast || key != lastKey) {
                    const int cell = map.find(key);
                    lastLabel = cell < 0 ? kNoClass : map[cell].label;
                    lastKey = key;
                    haveLast = true;
                }
                *out = lastLabel;
                out += outStride;
            });
        }
    };
    WorkerPool pool;
    pool.run<int>(take, labelBand);
    return partitionCount(level);
}

int GlobalClassification<unsigned char, 6, int>::partitionCount(int level) const
{
    requireLevel(level);
    return partitionCounts_[static_cast<std::size_t>(level)];
}

bool GlobalClassification<unsigned char, 6, int>::isClassified() const
{
    for (int count : partitionCounts_) {
        if (count == kUnset)
            return false;
    }
    return true;
}

const LevelMap &GlobalClassification<unsigned char, 6, int>::levelMap(int level) const
{
    requireLevel(level);
    return levelMaps_[static_cast<std::size_t>(level)];
}

const LabelTable &GlobalClassification<unsigned char, 6, int>::labelTable(int level) const
{
    requireLevel(level);
    return labelTables_[static_cast<std::size_t>(level)];
}

} // namespace classification
