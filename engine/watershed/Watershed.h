#pragma once

#include "engine/interface/ArrayUtility.h"
#include "engine/interface/ProgressScope.h"
#include "engine/watershed/BinaryHeap.h"
#include "engine/watershed/CellNeighbours.h"
#include "engine/watershed/ContactLists.h"
#include "engine/watershed/EntryHeap.h"
#include "engine/watershed/FloodGrid.h"
#include "engine/watershed/LabelTable.h"
#include "engine/watershed/LevelMap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace classification {

/// The engine's watershed floods.
///
/// Every flood grows labelled basins from the highest elements downward. An element's label is
/// -1 while it is to be flooded; every other label stays as it is and acts as a barrier. Seeds
/// are the elements labelled -1 when the flood starts, highest level first (equal levels in
/// storage or map order). The loop pops queue entries while the top entry's priority is at least
/// the level of the next unlabelled seed; otherwise that seed starts a basin with a new label.
/// A popped entry whose target is still -1 gives it the label of the element it comes from and
/// queues the target's neighbours with the bottleneck priority min(d, lv) of the path.
///
/// Three floods share that loop:
/// - floodInner: pixels of a three-byte level image (level = byte 1), 4-neighbourhood; entries
///   leave by higher priority, then fewer plateau steps, then fewer path steps (ImageQueue);
///   records where basins meet;
/// - floodCells: the occupied cells of a colour-histogram level (level = count), 12-neighbourhood,
///   the same order (EntryHeap, or PackedEntryHeap when the order fits a 64-bit key);
/// - floodBuckets: pixels of a three-byte level image (seed level = byte 0, flooding level =
///   byte 1), 8-neighbourhood, one first-in-first-out bucket per priority.
///
/// Progress: each flood works on the sub-scope from the scope's current position up to 95 % of
/// its range, and every 32768 pops reports the fraction of the work seen so far that is done
/// (never decreasing). A report may throw NyExCancel; it unwinds through the flood and leaves the
/// labels partly flooded, for the owner to discard. Out of memory while a queue grows propagates
/// likewise. A flood touches only its own state, so floods of different states may run on
/// different threads at once.
class Watershed
{
public:
    /// A queue entry of the image and cell floods.
    template<class Priority> struct QueueEntry
    {
        int from; ///< the labelled element the flood comes from
        int to; ///< the element to enter
        Priority priority; ///< the bottleneck level of the path
        int plateau; ///< consecutive steps up to here that did not lower the bottleneck
        int path; ///< steps from the basin's seed
    };
    using Entry = QueueEntry<int>;
    using CellQueueEntry = QueueEntry<unsigned>;

    /// A queue entry of the bucket flood.
    struct BucketEntry
    {
        int from;
        int to;
        int priority;
    };

    class BucketQueue;
    class ImageQueue;
    class ImageFloodState;
    class BucketFloodState;

    /// Share of the scope's range that a flood reports on.
    static constexpr float floodShare = 0.95f;
    /// A flood reports once every this many pops.
    static constexpr std::int64_t popsPerReport = 32768;

    /// Queues the neighbours of `marker`, a pixel that already carries its basin's label, as a new
    /// basin's seed would (d = the marker's own level, no steps), so that the marker's basin grows
    /// in the same queue as the new ones. Call it before floodInner. The neighbours' labels at
    /// this moment decide which ones are queued (those with a label other than the marker's).
    /// Throws std::invalid_argument when the marker is not inside the label image off its
    /// outermost ring, or is labelled -1; nothing is queued then.
    static void pushNeighbourRuns(const tessel::utility::Index2 &marker, ImageFloodState &state);

    /// The image flood: floods every -1 pixel of the state's label image in place, appending to
    /// the contact list of a label every pair (p of the label, q a 4-neighbour with another label)
    /// that the flood meets. Seeds of equal level start in storage order.
    ///
    /// The flood does not check bounds inside the grid, so the owner frames the flooded area:
    /// a -1 pixel on the label image's outermost ring throws std::invalid_argument before any
    /// label changes.
    static void floodInner(ImageFloodState &state, tessel::utility::ProgressScope scope);

    /// The cell flood: floods every cell of `map` labelled -1, with new labels from `table`, and
    /// returns table.next (the level's label count). The level of a cell is its count; a cell
    /// is reached through a neighbour x with priority at most count(x) / 2 (rounded down), so a
    /// cell joins a basin only when it holds at most half the pixels of every cell on the way.
    /// Neighbours: for each key component in order, the occupied cell one below, then one above.
    /// Seeds of equal count start in map order. Throws std::invalid_argument when the table's cap
    /// or next is negative (nothing changes then).
    static int floodCells(LevelMap &map, LabelTable &table, tessel::utility::ProgressScope scope);
    /// The cell flood with the neighbours of every cell looked up beforehand (for example on
    /// several threads); the same labels and count as the call above. Throws
    /// std::invalid_argument when `neighbours` was not made for `map` (nothing changes then).
    static int floodCells(LevelMap &map, const CellNeighbours &neighbours, LabelTable &table,
                          tessel::utility::ProgressScope scope);

    /// The bucket flood: floods every -1 pixel of the state's label image in place, with new
    /// labels from the state's label table. Seeds of equal byte 0 start in storage order;
    /// candidates of equal priority are entered in the order they were queued. Candidates that
    /// could never enter their pixel (it is labelled already, or an earlier candidate of at least
    /// the same priority waits for it) are not queued at all, which leaves the labels as they
    /// would be and only saves queue work; the number of pops, and with it the progress reports,
    /// follow the candidates actually queued.
    ///
    /// Throws std::invalid_argument before any label changes when a -1 pixel lies on the label
    /// image's outermost ring, the level offset is negative, the label table's cap or next is
    /// negative, or the queue has no bucket for some seed's byte 0.
    static void floodBuckets(BucketFloodState &state, tessel::utility::ProgressScope scope);

private:
    class ImageFlood;
    template<class Queue> class CellFlood;
    class BucketFlood;
};

/// The bucket flood's queue: one first-in-first-out list per priority 0 .. bucketCount() - 1,
/// the index of the highest non-empty bucket (current) and the total number of entries.
///
/// Push and pop take constant time apart from the search for the next non-empty bucket, which
/// only moves downward between pushes that raise it. After the last pop, current is 0. Each list
/// is a chain of fixed-size chunks; emptied chunks go to a free list that every bucket draws on,
/// so memory follows the number of waiting entries and nothing is ever copied. Used by one
/// thread at a time.
class Watershed::BucketQueue
{
public:
    /// Throws std::invalid_argument when bucketCount is below 1.
    explicit BucketQueue(int bucketCount);

    int bucketCount() const { return static_cast<int>(buckets_.size()); }
    bool empty() const { return total_ == 0; }
    std::int64_t size() const { return total_; }
    /// The highest non-empty bucket; 0 when the queue is empty.
    int current() const { return current_; }

    /// The entry pop() would return; the queue must not be empty.
    BucketEntry top() const
    {
        const Bucket &bucket = buckets_[static_cast<std::size_t>(current_)];
        const Move &move = bucket.head->moves[bucket.headIndex];
        return BucketEntry {move.from, move.to, current_};
    }

    /// Appends to the back of the entry's bucket. Throws std::out_of_range when the priority has
    /// no bucket, std::bad_alloc when no chunk can be had (the queue is unchanged then).
    void push(const BucketEntry &entry)
    {
        if (entry.priority < 0 || entry.priority >= bucketCount())
            throwPriorityOutOfRange();
        Bucket &bucket = buckets_[static_cast<std::size_t>(entry.priority)];
        if (bucket.tail == nullptr || bucket.tailFill == chunkMoves)
            appendChunk(bucket);
        bucket.tail->moves[bucket.tailFill++] = Move {entry.from, entry.to};
        ++bucket.count;
        ++total_;
        if (entry.priority > current_)
            current_ = entry.priority;
    }

    /// Removes and returns the front entry of the current bucket; the queue must not be empty.
    BucketEntry pop()
    {
        Bucket &bucket = buckets_[static_cast<std::size_t>(current_)];
        const Move move = bucket.head->moves[bucket.headIndex++];
        const BucketEntry entry {move.from, move.to, current_};
        --bucket.count;
        --total_;
        if (bucket.count == 0)
            bucket.headIndex = bucket.tailFill = 0; // the one chunk left is reused from its start
        else if (bucket.headIndex == chunkMoves)
            releaseHead(bucket);
        if (total_ == 0)
            current_ = 0;
        else
            while (buckets_[static_cast<std::size_t>(current_)].count == 0)
                --current_;
        return entry;
    }

    /// Removes every entry (keeps the chunks for reuse); current becomes 0.
    void clear();

private:
    static constexpr int chunkMoves = 1024;

    struct Move
    {
        int from;
        int to;
    };
    struct Chunk
    {
        Move moves[chunkMoves];
        Chunk *next;
    };
    // Entries wait from head->moves[headIndex] to tail->moves[tailFill - 1].
    struct Bucket
    {
        Chunk *head = nullptr;
        Chunk *tail = nullptr;
        int headIndex = 0;
        int tailFill = 0;
        std::int64_t count = 0;
    };

    void appendChunk(Bucket &bucket);
    void releaseHead(Bucket &bucket);
    [[noreturn]] static void throwPriorityOutOfRange();

    std::vector<Bucket> buckets_;
    std::vector<std::unique_ptr<Chunk>> chunks_; ///< every chunk, owned here
    Chunk *freeChunks_ = nullptr;
    int current_ = 0;
    std::int64_t total_ = 0;
};

/// The image flood's queue: the order of EntryHeap (higher priority, then fewer plateau steps,
/// then fewer path steps), kept as one binary heap per priority so that entries waiting far below
/// the flood's current level cost nothing, and ordered inside a heap by one 64-bit key (plateau
/// steps above path steps).
///
/// Every priority of the image flood is a byte level (0..255) or a byte level plus the level
/// offset (min(d, level + offset) of such values), so the queue has a heap for each of them: the
/// 256 values from the offset up for negative priorities, then 0..255. Entries equal in all three
/// leave in heap order, which depends only on the sequence of pushes and pops. Used by one thread
/// at a time.
class Watershed::ImageQueue
{
public:
    /// `levelOffset`: the offset the flood adds to levels (values above 255 act as 255).
    explicit ImageQueue(int levelOffset);

    bool empty() const { return total_ == 0; }
    std::size_t size() const { return total_; }
    /// The entry pop() would return; the queue must not be empty.
    Entry top() const { return entryOf(heaps_[current_].top(), current_); }
    /// The priority of top(); the queue must not be empty.
    int topPriority() const { return priorityOf(current_); }

    /// Throws std::out_of_range for a priority the flood cannot make or negative step counts,
    /// std::bad_alloc when a heap cannot grow (the queue is unchanged then).
    void push(const Entry &entry);
    /// Removes and returns the top entry; the queue must not be empty.
    Entry pop();

private:
    static constexpr int byteLevels = 256;

    struct Waiting
    {
        std::uint64_t steps; ///< plateau steps in the high half, path steps in the low half
        int from;
        int to;
    };
    struct FewerSteps
    {
        bool operator()(const Waiting &a, const Waiting &b) const { return a.steps < b.steps; }
    };
    using Heap = BinaryHeap<Waiting, FewerSteps>;

    std::size_t indexOf(int priority) const;
    int priorityOf(std::size_t index) const;
    static Entry entryOf(const Waiting &waiting, int priority);
    Entry entryOf(const Waiting &waiting, std::size_t index) const
    {
        return entryOf(waiting, priorityOf(index));
    }
    [[noreturn]] static void throwOutOfRange();

    int levelOffset_;
    std::vector<Heap> heaps_;
    std::size_t current_ = 0;
    std::size_t total_ = 0;
};

/// Everything the image flood works on: the level image (three bytes per pixel, byte 1 is the
/// level), the label image, the level offset added to the level of every pixel entered from a
/// neighbour, the contact lists (the label source) and the queue.
///
/// The owner builds the state, takes its own labels from contacts() (for example a barrier
/// label 0 first), writes them into the label image, calls Watershed::pushNeighbourRuns for its
/// marker pixels and then Watershed::floodInner. Contacts are element pairs of grid(); turn them
/// into pixels with grid().positionOf. A state serves one flood; after an exception its labels
/// and queue are partial.
class Watershed::ImageFloodState
{
public:
    /// Throws std::invalid_argument when the images do not form a FloodGrid or labelCap < 0.
    ImageFloodState(const tessel::utility::Pixel3Array &levels, tessel::utility::IntArray labels,
                    int levelOffset, int labelCap = LabelTable::defaultCap);

    FloodGrid &grid() { return grid_; }
    const FloodGrid &grid() const { return grid_; }
    ContactLists &contacts() { return contacts_; }
    const ContactLists &contacts() const { return contacts_; }
    int levelOffset() const { return levelOffset_; }
    /// Number of entries waiting in the queue.
    std::size_t queued() const { return queue_.size(); }

private:
    friend class Watershed;

    FloodGrid grid_;
    int levelOffset_;
    ContactLists contacts_;
    ImageQueue queue_;
};

/// Everything the bucket flood works on: the level image (byte 0 seed level, byte 1 flooding
/// level, byte 2 unused), the label image, the label table, the level offset added to the
/// flooding level of every step, and the bucket queue.
///
/// The owner sizes the queue for every priority that can occur: priorities never exceed the
/// byte 0 of a seed, so 256 buckets always suffice. It takes its own labels from labelTable()
/// before the flood and reads labelTable().next afterwards as the label count.
class Watershed::BucketFloodState
{
public:
    static constexpr int defaultBucketCount = 256;

    /// Throws std::invalid_argument when the images do not form a FloodGrid or bucketCount < 1.
    BucketFloodState(const tessel::utility::Pixel3Array &levels, tessel::utility::IntArray labels,
                     int levelOffset, int bucketCount = defaultBucketCount);

    FloodGrid &grid() { return grid_; }
    const FloodGrid &grid() const { return grid_; }
    LabelTable &labelTable() { return labelTable_; }
    const LabelTable &labelTable() const { return labelTable_; }
    int levelOffset() const { return levelOffset_; }
    const BucketQueue &queue() const { return queue_; }

private:
    friend class Watershed;

    FloodGrid grid_;
    LabelTable labelTable_;
    int levelOffset_;
    BucketQueue queue_;
};

} // namespace classification
