#include "engine/watershed/Watershed.h"

#include "engine/classification/Bands.h"
#include "engine/watershed/PackedEntryHeap.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <stdexcept>

using tessel::utility::Index2;
using tessel::utility::IntArray;
using tessel::utility::Pixel3Array;
using tessel::utility::ProgressScope;

namespace classification {

namespace {

constexpr int byteLevels = 256;
constexpr int highestByte = byteLevels - 1;
/// Rows per band of the seed sort.
constexpr int kSeedBandRows = 64;

// Every path starts at a seed or marker whose level is a byte, so no priority exceeds 255 and a
// flooding level of 255 or more never bounds a path. Clamping the offset there keeps level +
// offset from overflowing without changing any priority or step count.
int effectiveOffset(int levelOffset)
{
    return std::min(levelOffset, highestByte);
}

void requireUsableTable(const LabelTable &table)
{
    // A negative cap or next would hand out -1, the mark of an element still to be flooded.
    if (table.cap < 0 || table.next < 0)
        throw std::invalid_argument(
            "watershed: the label table's cap and next must not be negative");
}

/// The flood's progress: pops so far, the most work seen at once, the fraction shown.
class FloodProgress
{
public:
    explicit FloodProgress(ProgressScope &scope) : scope_(scope.subScope(Watershed::floodShare)) { }

    void afterPop(std::int64_t queueSize)
    {
        seen_ = std::max(seen_, static_cast<double>(pops_ + queueSize));
        ++pops_;
        if (pops_ % Watershed::popsPerReport == 0) {
            shown_ = std::max(shown_, static_cast<float>(1.0 - queueSize / seen_));
            scope_.report(shown_);
        }
    }

private:
    ProgressScope scope_;
    std::int64_t pops_ = 0;
    double seen_ = 1.0;
    float shown_ = 0.0f;
};

/// The loop that all floods share. `Flood` supplies unlabelled(e), seedLevel(e), startBasin(e) and
/// the queue: queueEmpty(), queueSize(), topPriority(), popAndProcess().
template<class Flood>
void runFlood(Flood &flood, const std::vector<int> &seeds, ProgressScope &scope)
{
    FloodProgress progress(scope);
    std::size_t next = 0;
    auto skipLabelledSeeds = [&]() {
        while (next < seeds.size() && !flood.unlabelled(seeds[next]))
            ++next;
    };

    skipLabelledSeeds();
    for (;;) {
        while (!flood.queueEmpty()
               && (next == seeds.size() || flood.topPriority() >= flood.seedLevel(seeds[next]))) {
            flood.popAndProcess();
            skipLabelledSeeds();
            progress.afterPop(flood.queueSize());
        }
        if (next == seeds.size())
            return;
        flood.startBasin(seeds[next]);
        skipLabelledSeeds();
    }
}

/// Calls work(begin, end) for bands of the grid's rows, on the worker pool unless one band holds
/// them all (small floods, such as those of a brush stroke, then start no threads).
template<class Work> void forRowBands(const FloodGrid &grid, Work work)
{
    if (grid.rows() <= kSeedBandRows)
        work(0, grid.rows());
    else
        runInBands(
            0, grid.rows() - 1, kSeedBandRows, [](int, int) {}, work);
}

/// The grid's -1 pixels, highest level byte first, equal levels in storage order (a counting
/// sort). Throws std::invalid_argument when one lies on the outermost ring, since the floods
/// step to neighbours without bounds checks. `highest` receives the highest level, or -1.
///
/// Bands of rows are counted and then scattered on the worker pool: each band's pixels of a
/// level go right after those of the bands above it, so the order is the one a single pass
/// over the grid gives.
std::vector<int> gridSeeds(const FloodGrid &grid, int levelByte, int &highest)
{
    using LevelCounts = std::array<std::size_t, byteLevels>;
    const int bandCount = grid.rows() == 0 ? 0 : (grid.rows() - 1) / kSeedBandRows + 1;
    const auto inRows = [&](int begin, int end, auto visit) {
        grid.forEachElementInRows(begin, end, [&](int element, bool onBorder) {
            if (grid.label(element) == -1)
                visit(element, onBorder);
        });
    };

    // 1. Every band counts its seeds per level.
    std::vector<LevelCounts> bandCounts(std::size_t(bandCount), LevelCounts {});
    std::atomic<bool> seedOnBorder {false};
    forRowBands(grid, [&](int begin, int end) {
        LevelCounts &counts = bandCounts[std::size_t(begin / kSeedBandRows)];
        inRows(begin, end, [&](int element, bool onBorder) {
            if (onBorder)
                seedOnBorder = true;
            ++counts[grid.level(element, levelByte)];
        });
    });
    if (seedOnBorder)
        throw std::invalid_argument(
            "watershed: a pixel to be flooded lies on the border of the label image");

    // 2. Where each band's seeds of each level start: levels from the highest down, bands in
    //    row order within a level.
    highest = -1;
    std::vector<LevelCounts> bandStarts(std::size_t(bandCount), LevelCounts {});
    std::size_t total = 0;
    for (int level = highestByte; level >= 0; --level) {
        for (std::size_t band = 0; band < bandCounts.size(); ++band) {
            const std::size_t count = bandCounts[band][std::size_t(level)];
            if (count != 0 && highest < 0)
                highest = level;
            bandStarts[band][std::size_t(level)] = total;
            total += count;
        }
    }

    // 3. Every band writes its seeds into its own places.
    std::vector<int> seeds(total);
    forRowBands(grid, [&](int begin, int end) {
        LevelCounts &next = bandStarts[std::size_t(begin / kSeedBandRows)];
        inRows(begin, end,
               [&](int element, bool) { seeds[next[grid.level(element, levelByte)]++] = element; });
    });
    return seeds;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The image flood

class Watershed::ImageFlood
{
public:
    ImageFlood(FloodGrid &grid, ContactLists &contacts, ImageQueue &queue, int levelOffset)
        : grid_(grid), contacts_(contacts), queue_(queue),
          offset_(effectiveOffset(levelOffset)), steps_ {-grid.rowStride(), grid.rowStride(),
                                                         -grid.columnStride(), grid.columnStride()}
    {
    }

    bool unlabelled(int element) const { return grid_.label(element) == -1; }
    int seedLevel(int element) const { return grid_.level(element, 1); }

    bool queueEmpty() const { return queue_.empty(); }
    std::int64_t queueSize() const { return static_cast<std::int64_t>(queue_.size()); }
    int topPriority() const { return queue_.topPriority(); }

    void startBasin(int seed)
    {
        grid_.label(seed) = contacts_.newLabel();
        pushNeighbours(seed, seedLevel(seed), 0, 0);
    }

    void popAndProcess()
    {
        const Entry entry = queue_.pop();
        const int fromLabel = grid_.label(entry.from);
        int &toLabel = grid_.label(entry.to);
        if (toLabel == -1) {
            toLabel = fromLabel;
            pushNeighbours(entry.to, entry.priority, entry.plateau, entry.path);
        } else if (toLabel != fromLabel) {
            contacts_.record(fromLabel, entry.from, entry.to);
        }
    }

    /// Queues the 4-neighbours of x (row before, row after, column before, column after) that
    /// carry another label, for a path with bottleneck d, plateau steps a and path steps b.
    void pushNeighbours(int x, int d, int a, int b)
    {
        const int ownLabel = grid_.label(x);
        for (const int step : steps_) {
            const int y = x + step;
            if (grid_.label(y) == ownLabel)
                continue;
            const int lv = grid_.level(y, 1) + offset_;
            queue_.push(Entry {x, y, std::min(d, lv), lv >= d ? a + 1 : 0, b + 1});
        }
    }

private:
    FloodGrid &grid_;
    ContactLists &contacts_;
    ImageQueue &queue_;
    int offset_;
    std::array<int, 4> steps_;
};

Watershed::ImageQueue::ImageQueue(int levelOffset)
    : levelOffset_(effectiveOffset(levelOffset)), heaps_(2 * byteLevels)
{
}

void Watershed::ImageQueue::push(const Entry &entry)
{
    if (entry.plateau < 0 || entry.path < 0)
        throwOutOfRange();
    const std::size_t index = indexOf(entry.priority);
    Heap &heap = heaps_[index];
    const Waiting waiting {std::uint64_t(unsigned(entry.plateau)) << 32 | unsigned(entry.path),
                           entry.from, entry.to};
    heap.push(waiting);
    ++total_;
    current_ = std::max(current_, index);
}

Watershed::Entry Watershed::ImageQueue::pop()
{
    const Entry entry = entryOf(heaps_[current_].pop(), current_);
    --total_;
    if (total_ == 0)
        current_ = 0;
    else
        while (heaps_[current_].empty())
            --current_;
    return entry;
}

std::size_t Watershed::ImageQueue::indexOf(int priority) const
{
    const long long index = priority >= 0 ? static_cast<long long>(byteLevels) + priority
                                          : static_cast<long long>(priority) - levelOffset_;
    if (index < 0 || index >= 2 * byteLevels)
        throwOutOfRange();
    return static_cast<std::size_t>(index);
}

int Watershed::ImageQueue::priorityOf(std::size_t index) const
{
    const int i = static_cast<int>(index);
    return i >= byteLevels ? i - byteLevels : i + levelOffset_;
}

Watershed::Entry Watershed::ImageQueue::entryOf(const Waiting &waiting, int priority)
{
    return Entry {waiting.from, waiting.to, priority, static_cast<int>(waiting.steps >> 32),
                  static_cast<int>(waiting.steps & 0xFFFFFFFFu)};
}

void Watershed::ImageQueue::throwOutOfRange()
{
    throw std::out_of_range("watershed: an image flood entry cannot be queued");
}

Watershed::ImageFloodState::ImageFloodState(const Pixel3Array &levels, IntArray labels,
                                            int levelOffset, int labelCap)
    : grid_(levels, labels), levelOffset_(levelOffset), contacts_(labelCap), queue_(levelOffset)
{
}

void Watershed::pushNeighbourRuns(const Index2 &marker, ImageFloodState &state)
{
    FloodGrid &grid = state.grid_;
    if (!grid.isInterior(marker))
        throw std::invalid_argument(
            "watershed: a marker must lie inside the label image, off its border");
    const int element = grid.elementAt(marker);
    if (grid.label(element) == -1)
        throw std::invalid_argument("watershed: a marker must carry its basin's label");

    ImageFlood flood(grid, state.contacts_, state.queue_, state.levelOffset_);
    flood.pushNeighbours(element, flood.seedLevel(element), 0, 0);
}

void Watershed::floodInner(ImageFloodState &state, ProgressScope scope)
{
    int highest = -1;
    const std::vector<int> seeds = gridSeeds(state.grid_, 1, highest);
    ImageFlood flood(state.grid_, state.contacts_, state.queue_, state.levelOffset_);
    runFlood(flood, seeds, scope);
}

// ---------------------------------------------------------------------------------------------
// The cell flood

template<class Queue> class Watershed::CellFlood
{
public:
    CellFlood(LevelMap &map, const CellNeighbours &neighbours, LabelTable &table, Queue &queue)
        : map_(map), neighbours_(neighbours), table_(table), queue_(queue)
    {
    }

    bool unlabelled(int cell) const { return map_[cell].label == -1; }
    unsigned seedLevel(int cell) const { return map_[cell].count; }

    bool queueEmpty() const { return queue_.empty(); }
    std::int64_t queueSize() const { return static_cast<std::int64_t>(queue_.size()); }
    unsigned topPriority() const { return queue_.top().priority; }

    void startBasin(int seed)
    {
        map_[seed].label = table_.newLabel();
        pushNeighbours(seed, seedLevel(seed), 0, 0);
    }

    void popAndProcess()
    {
        const CellQueueEntry entry = queue_.pop();
        CellEntry &target = map_[entry.to];
        if (target.label == -1) {
            target.label = map_[entry.from].label;
            pushNeighbours(entry.to, entry.priority, entry.plateau, entry.path);
        }
    }

    /// Queues the occupied neighbours of cell x with another label, in neighbourhood order (for
    /// each key component, the cell one below, then the cell one above). Every step out of x is
    /// bounded by half of x's count.
    void pushNeighbours(int x, unsigned d, int a, int b)
    {
        const int ownLabel = map_[x].label;
        const unsigned lv = map_[x].count >> 1;
        CellQueueEntry step {x, 0, std::min(d, lv), lv >= d ? a + 1 : 0, b + 1};
        const int *neighbours = neighbours_.of(x);
        for (int k = 0; k < CellNeighbours::kPerCell; ++k) {
            const int y = neighbours[k];
            if (y == CellNeighbours::kNone || map_[y].label == ownLabel)
                continue;
            step.to = y;
            queue_.push(step);
        }
    }

private:
    LevelMap &map_;
    const CellNeighbours &neighbours_;
    LabelTable &table_;
    Queue &queue_;
};

int Watershed::floodCells(LevelMap &map, LabelTable &table, ProgressScope scope)
{
    requireUsableTable(table);
    CellNeighbours neighbours(map);
    neighbours.lookUp(map, 0, map.size());
    return floodCells(map, neighbours, table, scope);
}

int Watershed::floodCells(LevelMap &map, const CellNeighbours &neighbours, LabelTable &table,
                          ProgressScope scope)
{
    requireUsableTable(table);
    if (neighbours.cellCount() != map.size())
        throw std::invalid_argument("watershed: the neighbour table belongs to another map");

    std::vector<int> seeds;
    for (int cell = 0; cell < map.size(); ++cell) {
        if (map[cell].label == -1)
            seeds.push_back(cell);
    }
    std::stable_sort(seeds.begin(), seeds.end(),
                     [&map](int a, int b) { return map[a].count > map[b].count; });

    // Priorities are at most half a count and step counts at most the number of cells, so the
    // queue's order mostly fits one 64-bit key, which the packed heap compares at once; both
    // heaps give the same order.
    unsigned highestPriority = 0;
    for (int cell = 0; cell < map.size(); ++cell)
        highestPriority = std::max(highestPriority, map[cell].count >> 1);
    const auto mostSteps = std::uint64_t(map.size());
    if (PackedEntryHeap<CellQueueEntry>::fits(highestPriority, mostSteps)) {
        PackedEntryHeap<CellQueueEntry> queue(highestPriority, mostSteps);
        CellFlood<PackedEntryHeap<CellQueueEntry>> flood(map, neighbours, table, queue);
        runFlood(flood, seeds, scope);
    } else {
        EntryHeap<CellQueueEntry> queue;
        CellFlood<EntryHeap<CellQueueEntry>> flood(map, neighbours, table, queue);
        runFlood(flood, seeds, scope);
    }
    return table.next;
}

// ---------------------------------------------------------------------------------------------
// The bucket flood

Watershed::BucketQueue::BucketQueue(int bucketCount)
{
    if (bucketCount < 1)
        throw std::invalid_argument("watershed: a bucket queue needs at least one bucket");
    buckets_.resize(static_cast<std::size_t>(bucketCount));
}

void Watershed::BucketQueue::clear()
{
    for (Bucket &bucket : buckets_) {
        while (bucket.head != nullptr) {
            Chunk *chunk = bucket.head;
            bucket.head = chunk->next;
            chunk->next = freeChunks_;
            freeChunks_ = chunk;
        }
        bucket = Bucket();
    }
    current_ = 0;
    total_ = 0;
}

void Watershed::BucketQueue::appendChunk(Bucket &bucket)
{
    Chunk *chunk = freeChunks_;
    if (chunk != nullptr) {
        freeChunks_ = chunk->next;
    } else {
        // Room in the owner list first, so that a failure leaves the queue as it was. A chunk's
        // moves are written before they are read, so they are left uninitialised.
        if (chunks_.size() == chunks_.capacity())
            chunks_.reserve(2 * chunks_.size() + 1);
        std::unique_ptr<Chunk> fresh(new Chunk);
        chunk = fresh.get();
        chunks_.push_back(std::move(fresh));
    }
    chunk->next = nullptr;
    if (bucket.tail != nullptr)
        bucket.tail->next = chunk;
    else
        bucket.head = chunk;
    bucket.tail = chunk;
    bucket.tailFill = 0;
}

void Watershed::BucketQueue::releaseHead(Bucket &bucket)
{
    Chunk *used = bucket.head;
    bucket.head = used->next;
    bucket.headIndex = 0;
    used->next = freeChunks_;
    freeChunks_ = used;
}

void Watershed::BucketQueue::throwPriorityOutOfRange()
{
    throw std::out_of_range("watershed: a bucket queue entry's priority has no bucket");
}

class Watershed::BucketFlood
{
public:
    BucketFlood(FloodGrid &grid, LabelTable &table, BucketQueue &queue, int levelOffset)
        : grid_(grid), table_(table), queue_(queue), offset_(effectiveOffset(levelOffset)),
          cells_(cellsOf(grid))
    {
        const int row = grid.rowStride();
        const int column = grid.columnStride();
        steps_ = {-column,      column,       -row,          row,
                  row - column, row + column, -row - column, -row + column};
    }

    bool unlabelled(int element) const { return cells_[std::size_t(element)].waiting != kEntered; }
    int seedLevel(int element) const { return grid_.level(element, 0); }

    bool queueEmpty() const { return queue_.empty(); }
    std::int64_t queueSize() const { return queue_.size(); }
    int topPriority() const { return queue_.current(); }

    void startBasin(int seed)
    {
        const int label = table_.newLabel();
        enter(seed, label);
        pushNeighbours(seed, label, seedLevel(seed));
    }

    void popAndProcess()
    {
        const BucketEntry entry = queue_.pop();
        if (unlabelled(entry.to)) {
            enter(entry.to, entry.from);
            pushNeighbours(entry.to, entry.from, entry.priority);
        }
    }

private:
    /// What the flood needs of a pixel while it runs, in one place: the highest priority queued
    /// for it plus one (kNothingWaiting when none, kEntered once it carries a label, barriers
    /// included) and its flooding level (byte 1 of the level image).
    struct Cell
    {
        std::uint16_t waiting;
        std::uint8_t level;
    };
    static constexpr std::uint16_t kNothingWaiting = 0;
    /// Above every priority plus one, so that one comparison turns away every candidate for a
    /// labelled pixel.
    static constexpr std::uint16_t kEntered = 0xFFFF;

    /// Filled by bands of rows on the worker pool; the gaps between rows, which no pixel of the
    /// grid steps to, count as entered.
    static std::unique_ptr<Cell[]> cellsOf(const FloodGrid &grid)
    {
        if (grid.empty())
            return {};
        const std::size_t span = std::size_t(grid.rows() - 1) * std::size_t(grid.rowStride())
            + std::size_t(grid.columns() - 1) * std::size_t(grid.columnStride()) + 1;
        std::unique_ptr<Cell[]> cells(new Cell[span]);
        forRowBands(grid, [&](int begin, int end) {
            const std::size_t first = std::size_t(begin) * std::size_t(grid.rowStride());
            const std::size_t last
                = std::min(span, std::size_t(end) * std::size_t(grid.rowStride()));
            std::fill(cells.get() + first, cells.get() + last, Cell {kEntered, 0});
            grid.forEachElementInRows(begin, end, [&](int element, bool) {
                cells[std::size_t(element)] = Cell {
                    grid.label(element) == -1 ? kNothingWaiting : kEntered, grid.level(element, 1)};
            });
        });
        return cells;
    }

    void enter(int element, int label)
    {
        cells_[std::size_t(element)].waiting = kEntered;
        grid_.label(element) = label;
    }

    /// Queues the 8-neighbours of x that are still to be flooded, in the order column - 1,
    /// column + 1, row - 1, row + 1, then the diagonals below and above, for a path with
    /// bottleneck d. A step is bounded by the higher flooding level of its two pixels. The entry's
    /// from carries x's label rather than x itself: labels never change once given, so entering
    /// the pixel needs no second look at x.
    ///
    /// Two kinds of candidate are left out because they could never enter their pixel, so the
    /// labels come out as if they had been queued and skipped when popped:
    /// - a pixel that carries a label already keeps it;
    /// - while a pixel waits, every candidate queued for it is still waiting (the first one popped
    ///   enters it), and a candidate of at least the same priority that was queued earlier leaves
    ///   first: the queue always pops its highest bucket, first in first out.
    void pushNeighbours(int x, int label, int d)
    {
        const int ownLevel = cells_[std::size_t(x)].level;
        for (const int step : steps_) {
            const int y = x + step;
            Cell &cell = cells_[std::size_t(y)];
            const int lv = std::max(ownLevel, int(cell.level)) + offset_;
            const int priority = std::min(d, lv);
            if (cell.waiting > priority)
                continue;
            cell.waiting = static_cast<std::uint16_t>(priority + 1);
            queue_.push(BucketEntry {label, y, priority});
        }
    }

    FloodGrid &grid_;
    LabelTable &table_;
    BucketQueue &queue_;
    int offset_;
    std::array<int, 8> steps_ {};
    std::unique_ptr<Cell[]> cells_;
};

Watershed::BucketFloodState::BucketFloodState(const Pixel3Array &levels, IntArray labels,
                                              int levelOffset, int bucketCount)
    : grid_(levels, labels), levelOffset_(levelOffset), queue_(bucketCount)
{
}

void Watershed::floodBuckets(BucketFloodState &state, ProgressScope scope)
{
    if (state.levelOffset_ < 0)
        throw std::invalid_argument(
            "watershed: the bucket flood's level offset must not be negative");
    requireUsableTable(state.labelTable_);
    int highest = -1;
    const std::vector<int> seeds = gridSeeds(state.grid_, 0, highest);
    // Every priority is at most the byte 0 of the seed its path started from.
    if (highest >= state.queue_.bucketCount())
        throw std::invalid_argument("watershed: the bucket queue has no bucket for a seed level");

    state.queue_.clear();
    BucketFlood flood(state.grid_, state.labelTable_, state.queue_, state.levelOffset_);
    runFlood(flood, seeds, scope);
}

} // namespace classification
