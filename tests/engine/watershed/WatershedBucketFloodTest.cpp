/*
 * Tests Watershed's bucket queue and the bucket flood, which labels the -1 pixels of a framed
 * image using byte 0 of a pixel as its seed level and byte 1 as its flooding level. The queue
 * tests set out the pop order, the meaning of current(), growth, clear and refused priorities.
 * One-row examples trace how a step's priority is bounded, how ties and the offset act, and that
 * diagonals touch. ReferenceFlood restates the flood with positions, an ordered map and 64-bit
 * priorities, and random reliefs must match it. Later tests cover array placement, progress,
 * cancelling and refused set-ups.
 */
#include "engine/watershed/Watershed.h"

#include "FloodTestImages.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

using classification::LabelTable;
using classification::Watershed;
using tessel::utility::ProgressScope;
using namespace floodtest;

// ---------------------------------------------------------------------------------------------
// The queue

TEST(BucketQueue, HighestBucketFirstAndFirstInFirstOutWithinABucket)
{
    // Ten buckets, priorities 0 to 9. Each entry is {from, to, priority}, and to is from + 10 here
    // so top() can be checked against the entry popped next.
    Watershed::BucketQueue queue(10);
    queue.push({1, 11, 3});
    queue.push({2, 12, 7});
    queue.push({3, 13, 3});
    queue.push({4, 14, 7});
    EXPECT_EQ(queue.current(), 7);
    EXPECT_EQ(queue.size(), 4);
    std::vector<int> order;
    while (!queue.empty()) {
        EXPECT_EQ(queue.top().from, queue.top().to - 10);
        const Watershed::BucketEntry e = queue.pop();
        order.push_back(e.from);
        EXPECT_TRUE(e.priority == 7 || e.priority == 3);
    }
    // Both priority 7 entries leave before the priority 3 ones, each pair in the order it was
    // pushed.
    EXPECT_EQ(order, (std::vector<int> {2, 4, 1, 3}));
    // A current() of 0 alone does not tell an empty queue from one still holding bucket 0 entries,
    // as the next test shows.
    EXPECT_EQ(queue.current(), 0) << "after the last pop the current bucket is 0";
}

TEST(BucketQueue, CurrentFallsToTheNextNonEmptyBucketAndRisesWithAPush)
{
    Watershed::BucketQueue queue(256);
    queue.push({0, 0, 200});
    queue.push({0, 0, 5});
    // Pops the 200 entry, and current drops to the next non-empty bucket below, 5.
    queue.pop();
    EXPECT_EQ(queue.current(), 5);
    queue.push({0, 0, 9});
    EXPECT_EQ(queue.current(), 9);
    queue.push({0, 0, 0});
    queue.pop();
    // Pops 9 then 5, leaving only the priority 0 entry, so current is 0 with size 1.
    queue.pop();
    EXPECT_EQ(queue.current(), 0);
    EXPECT_EQ(queue.size(), 1);
    queue.pop();
    EXPECT_TRUE(queue.empty());
}

TEST(BucketQueue, ABucketKeepsItsOrderWhileItGrowsAndShrinks)
{
    Watershed::BucketQueue queue(4);
    std::deque<int> reference;
    int next = 0;
    // Enough entries to chain several chunks and to return chunks for reuse.
    for (int round = 0; round < 40; ++round) {
        // Each round pushes 1500 + 37 * round entries into bucket 2 and pops 1200, so the bucket
        // keeps growing. In all 88860 entries are pushed, 48000 popped in the rounds and 40860
        // drained afterwards, each compared against the deque.
        for (int i = 0; i < 1500 + 37 * round; ++i) {
            queue.push({next, 0, 2});
            reference.push_back(next++);
        }
        for (int i = 0; i < 1200; ++i) {
            ASSERT_EQ(queue.pop().from, reference.front());
            reference.pop_front();
        }
    }
    while (!reference.empty()) {
        ASSERT_EQ(queue.pop().from, reference.front());
        reference.pop_front();
    }
    EXPECT_TRUE(queue.empty());
}

TEST(BucketQueue, ClearEmptiesEveryBucketAndTheQueueIsReusable)
{
    Watershed::BucketQueue queue(16);
    for (int i = 0; i < 5000; ++i)
        queue.push({i, i, i % 16});
    // Drops at once 5000 entries spread over all 16 buckets by i % 16.
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.current(), 0);
    queue.push({1, 2, 5});
    queue.push({3, 4, 9});
    EXPECT_EQ(queue.pop().from, 3);
    EXPECT_EQ(queue.pop().from, 1);
    EXPECT_TRUE(queue.empty());
}

TEST(BucketQueue, PrioritiesWithoutABucketAreRefused)
{
    EXPECT_THROW(Watershed::BucketQueue(0), std::invalid_argument);
    Watershed::BucketQueue queue(8);
    // With 8 buckets the valid priorities are 0 to 7, so 8 and -1 are out of range, and neither
    // refused push leaves an entry behind.
    EXPECT_THROW(queue.push({0, 0, 8}), std::out_of_range);
    EXPECT_THROW(queue.push({0, 0, -1}), std::out_of_range);
    EXPECT_TRUE(queue.empty());
}

// ---------------------------------------------------------------------------------------------
// Worked examples

namespace {

// Label of the frame around each test image; it is the first label the table hands out.
constexpr int ring = 0;

/// A one-row image inside a ring of label 0 (the label source's first label), flooded with
/// the given (byte 0, byte 1) pixels. Returns the row's labels; `count` receives next.
std::vector<int> floodRow(const std::vector<std::pair<int, int>> &pixels, int offset, int &count)
{
    // Three rows: row 1 holds the pixels between two spare columns, and rows 0 and 2 plus the end
    // columns become the ring. Byte 2 stays 0.
    Pixel3Array levels = levelImage(3, static_cast<int>(pixels.size()) + 2);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        Pixel3 &p = levels(1, 1 + static_cast<int>(i));
        p(0) = static_cast<unsigned char>(pixels[i].first);
        p(1) = static_cast<unsigned char>(pixels[i].second);
    }
    IntArray labels = labelImage(levels, -1);
    Watershed::BucketFloodState state(levels, labels, offset);
    // Reserves label 0 for the ring, so regions in the row are numbered from 1.
    EXPECT_EQ(state.labelTable().newLabel(), ring);
    frame(labels, ring);
    Watershed::floodBuckets(state, ProgressScope());
    EXPECT_TRUE(state.queue().empty());
    EXPECT_EQ(state.queue().current(), 0);
    // next is the label count, the ring's label included.
    count = state.labelTable().next;
    std::vector<int> row;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        row.push_back(labels(1, 1 + static_cast<int>(i)));
    return row;
}

struct PriorityCase
{
    const char *name;
    // Byte 0 of the second pixel, whose byte 1 is always 20.
    int neighbourSeedLevel;
    // Expected next after the flood: 2 when the neighbour joins the seed's region, 3 when it
    // starts its own.
    int labelCount;
};
GLIM_CASE_NAME(PriorityCase, name);

class BucketFloodPriority : public ::testing::TestWithParam<PriorityCase>
{
};

} // namespace

TEST_P(BucketFloodPriority, AStepIsBoundedByTheHigherFloodingLevelOfItsTwoPixels)
{
    // The seed (200, 10) reaches its neighbour (?, 20) with min(200, max(10, 20)) = 20: a
    // neighbour whose own seed level is 20 joins it, one at 21 starts a region of its own.
    int count = 0;
    const std::vector<int> row
        = floodRow({{200, 10}, {GetParam().neighbourSeedLevel, 20}}, 0, count);
    EXPECT_EQ(count, GetParam().labelCount);
    EXPECT_EQ(row.front(), 1);
    EXPECT_EQ(row.back(), GetParam().labelCount - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BucketFloodPriority,
    ::testing::Values(PriorityCase {"neighbour seed level 20, 2 labels", 20, 2},
                      PriorityCase {"neighbour seed level 21, 3 labels", 21, 3},
                      PriorityCase {"neighbour seed level 0, 2 labels", 0, 2},
                      PriorityCase {"neighbour seed level 199, 3 labels", 199, 3}));

TEST(BucketFlood, OfTwoCandidatesOfEqualPriorityThePushedFirstEntersFirst)
{
    // The middle pixel is reached from both sides with priority 50; the seed that started first
    // (the higher one) queued its candidate first and takes it.
    int count = 0;
    // The 200 seed takes label 1 and queues the middle at min(200, max(0, 50)) = 50. Since 50 is
    // below 150, the 150 seed starts label 2 and also queues the middle at 50. For the middle's
    // own seed level 0 the queue is popped, and its first entry, from label 1, wins.
    const std::vector<int> leftFirst = floodRow({{200, 0}, {0, 50}, {150, 0}}, 0, count);
    EXPECT_EQ(leftFirst, (std::vector<int> {1, 1, 2}));
    const std::vector<int> rightFirst = floodRow({{150, 0}, {0, 50}, {200, 0}}, 0, count);
    EXPECT_EQ(rightFirst, (std::vector<int> {2, 1, 1}));
}

TEST(BucketFlood, TheOffsetLiftsEveryStep)
{
    // With offset 30 the step of the example above has priority 50, enough for a seed at 50.
    int count = 0;
    // Priority min(200, max(10, 20) + 30) = 50 reaches a seed level of 50 but not one of 51.
    EXPECT_EQ(floodRow({{200, 10}, {50, 20}}, 30, count), (std::vector<int> {1, 1}));
    EXPECT_EQ(floodRow({{200, 10}, {51, 20}}, 30, count), (std::vector<int> {1, 2}));
}

TEST(BucketFlood, DiagonalsAreNeighbours)
{
    // Two pixels that touch only at a corner, the others barriers.
    Pixel3Array levels = levelImage(4, 4);
    levels(1, 1) = Pixel3(200, 0, 0);
    IntArray labels = labelImage(levels, 7);
    labels(1, 1) = -1;
    labels(2, 2) = -1;
    Watershed::BucketFloodState state(levels, labels, 0);
    Watershed::floodBuckets(state, ProgressScope());
    // The seed (1, 1) at level 200 takes label 0 from the fresh table and queues (2, 2) at
    // min(200, max(0, 0)) = 0. That step is popped before (2, 2) could start a region of its own
    // at level 0.
    EXPECT_EQ(labels(1, 1), 0);
    EXPECT_EQ(labels(2, 2), 0);
    EXPECT_EQ(state.labelTable().next, 1);
}

TEST(BucketFlood, TheRingKeepsLabelZeroAndTheImageIsCountedFromOne)
{
    // The labels stage's set-up: label 0 for the ring around the image, regions from 1.
    const int rows = 40, columns = 50;
    // A relief two larger than the image with origin (-1, -1). The image spans 0 to rows - 1 and 0
    // to columns - 1, and the ring lies at -1, rows and columns.
    Pixel3Array levels = randomRelief(rows + 2, columns + 2, 4, 32, Index2(-1, -1));
    IntArray labels = labelImage(levels, -1);
    Watershed::BucketFloodState state(levels, labels, 6);
    ASSERT_EQ(state.labelTable().newLabel(), ring);
    frame(labels, ring);
    Watershed::floodBuckets(state, ProgressScope());

    std::set<int> regions;
    for (int r = -1; r <= rows; ++r) {
        for (int c = -1; c <= columns; ++c) {
            if (r < 0 || r == rows || c < 0 || c == columns) {
                ASSERT_EQ(labels(r, c), ring);
            } else {
                ASSERT_GE(labels(r, c), 1);
                regions.insert(labels(r, c));
            }
        }
    }
    // Each label handed out from 1 on must appear in the image, so the distinct regions plus the
    // ring's label equal next.
    EXPECT_EQ(static_cast<int>(regions.size()) + 1, state.labelTable().next);
}

// ---------------------------------------------------------------------------------------------
// Against a naive reference

namespace {

/// The bucket flood written plainly: positions instead of offsets, an ordered map of
/// first-in-first-out lists, 64-bit priorities.
struct ReferenceFlood
{
    Pixel3Array levels;
    IntArray labels;
    // Added to a flooding level in 64 bits, so even an offset of INT_MAX cannot wrap.
    long long offset;
    LabelTable table;

    using Step = std::pair<Index2, Index2>; // from, to
    // Highest priority first under std::greater, each bucket a first-in-first-out list of steps.
    std::map<long long, std::deque<Step>, std::greater<long long>> buckets;

    // Hands out next until it passes cap, then cap, the rule LabelTableTest checks.
    int newLabel()
    {
        if (table.next > table.cap)
            return table.cap;
        return table.next++;
    }

    // Queues a step from x to each of its eight neighbours whose label differs. The step's
    // priority is the lower of x's priority d and the higher byte 1 of the two pixels plus offset.
    // x was -1 when reached and so lies inside the ring, which keeps every neighbour in bounds.
    void pushNeighbours(const Index2 &x, long long d)
    {
        const Index2 steps[8] = {Index2(0, -1), Index2(0, 1), Index2(-1, 0),  Index2(1, 0),
                                 Index2(1, -1), Index2(1, 1), Index2(-1, -1), Index2(-1, 1)};
        for (const Index2 &s : steps) {
            const Index2 y = x + s;
            // Neighbours of the same label are skipped. Neighbours of another label are still
            // queued, and popping discards them because only -1 targets are taken.
            if (labels(y) == labels(x))
                continue;
            const long long lv = std::max(levels(x)(1), levels(y)(1)) + offset;
            buckets[std::min(d, lv)].push_back(Step(x, y));
        }
    }

    void run()
    {
        std::vector<Index2> seeds;
        for (int r = labels.lbound(0); r <= labels.ubound(0); ++r)
            for (int c = labels.lbound(1); c <= labels.ubound(1); ++c)
                if (labels(r, c) == -1)
                    seeds.emplace_back(r, c);
        // Seeds in descending byte 0; stable_sort keeps row-major order among equal seed levels.
        std::stable_sort(seeds.begin(), seeds.end(), [&](const Index2 &a, const Index2 &b) {
            return levels(a)(0) > levels(b)(0);
        });

        std::size_t next = 0;
        // Moves next past seeds that a flood step has already labelled.
        auto skip = [&]() {
            while (next < seeds.size() && labels(seeds[next]) != -1)
                ++next;
        };
        for (;;) {
            // Steps run while the highest pending priority is at least the next seed's level, or
            // once no seed is left. On a tie the queue goes first, so a seed at exactly a step's
            // level is joined rather than started.
            while (!buckets.empty()
                   && (next == seeds.size() || buckets.begin()->first >= levels(seeds[next])(0))) {
                const long long priority = buckets.begin()->first;
                const Step step = buckets.begin()->second.front();
                buckets.begin()->second.pop_front();
                if (buckets.begin()->second.empty())
                    buckets.erase(buckets.begin());
                // A target reached earlier by another step keeps its label, and the step is
                // dropped.
                if (labels(step.second) == -1) {
                    labels(step.second) = labels(step.first);
                    pushNeighbours(step.second, priority);
                }
                skip();
            }
            if (next == seeds.size())
                return;
            // Reached only when the queue holds nothing at or above this seed's level, so the seed
            // starts a new region.
            labels(seeds[next]) = newLabel();
            pushNeighbours(seeds[next], levels(seeds[next])(0));
            skip();
        }
    }
};

struct ReferenceCase
{
    const char *name;
    int rows; ///< of the image inside the ring
    int columns;
    unsigned seed;
    int steps; ///< distinct level values
    int offset;
    // The table's cap; past it every new region gets the cap.
    int cap;
};
GLIM_CASE_NAME(ReferenceCase, name);

class BucketFloodReference : public ::testing::TestWithParam<ReferenceCase>
{
};

} // namespace

TEST_P(BucketFloodReference, LabelsAndCountMatchAPlainFlood)
{
    const ReferenceCase &k = GetParam();
    // The image plus its ring, placed at origin (3, -2) rather than at zero.
    Pixel3Array levels = randomRelief(k.rows + 2, k.columns + 2, k.seed, k.steps, Index2(3, -2));
    IntArray labels = labelImage(levels, -1);
    Watershed::BucketFloodState state(levels, labels, k.offset);
    state.labelTable().cap = k.cap;
    ASSERT_EQ(state.labelTable().newLabel(), ring);
    frame(labels, ring);
    // A few barriers inside, one of them with a label the flood also hands out.
    std::mt19937 random(k.seed);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int r = labels.lbound(0) + 1; r < labels.ubound(0); ++r)
        for (int c = labels.lbound(1) + 1; c < labels.ubound(1); ++c)
            if (pick(random) < 3)
                labels(r, c) = pick(random) < 50 ? ring : 2;

    // The reference gets copies taken before the flood writes labels, and the table as it stands
    // after the ring's label.
    ReferenceFlood reference {levels.copy(), labels.copy(), k.offset, state.labelTable(), {}};
    reference.run();
    Watershed::floodBuckets(state, ProgressScope());

    EXPECT_TRUE(blitz::all(labels == reference.labels));
    EXPECT_EQ(state.labelTable().next, reference.table.next);
    EXPECT_TRUE(state.queue().empty());
    EXPECT_EQ(state.queue().current(), 0);
}

// Offsets of 254 and above exceed any flooding level, so the lower of the two terms, the reaching
// priority, decides. Every priority therefore stays at or below a seed level. With cap 3, later
// regions share label 3.
INSTANTIATE_TEST_SUITE_P(
    Images, BucketFloodReference,
    ::testing::Values(
        ReferenceCase {"1x1 seed 1, 256 levels, offset 0", 1, 1, 1, 256, 0, LabelTable::defaultCap},
        ReferenceCase {"1x25 seed 2, 3 levels, offset 0", 1, 25, 2, 3, 0, LabelTable::defaultCap},
        ReferenceCase {"25x1 seed 3, 4 levels, offset 2", 25, 1, 3, 4, 2, LabelTable::defaultCap},
        ReferenceCase {"7x9 seed 4, 2 levels, offset 0", 7, 9, 4, 2, 0, LabelTable::defaultCap},
        ReferenceCase {"40x30 seed 5, 3 levels, offset 0", 40, 30, 5, 3, 0, LabelTable::defaultCap},
        ReferenceCase {"40x30 seed 6, 8 levels, offset 5", 40, 30, 6, 8, 5, LabelTable::defaultCap},
        ReferenceCase {"64x80 seed 7, 256 levels, offset 0", 64, 80, 7, 256, 0,
                       LabelTable::defaultCap},
        ReferenceCase {"64x80 seed 8, 256 levels, offset 40", 64, 80, 8, 256, 40,
                       LabelTable::defaultCap},
        ReferenceCase {"50x50 seed 9, 16 levels, offset 254", 50, 50, 9, 16, 254,
                       LabelTable::defaultCap},
        ReferenceCase {"50x50 seed 10, 16 levels, offset 255", 50, 50, 10, 16, 255,
                       LabelTable::defaultCap},
        ReferenceCase {"50x50 seed 11, 16 levels, offset 1000", 50, 50, 11, 16, 1000,
                       LabelTable::defaultCap},
        ReferenceCase {"50x50 seed 12, 64 levels, offset INT_MAX", 50, 50, 12, 64, INT_MAX,
                       LabelTable::defaultCap},
        ReferenceCase {"60x45 seed 13, 8 levels, offset 0, cap 3", 60, 45, 13, 8, 0, 3},
        ReferenceCase {"150x120 seed 14, 32 levels, offset 3", 150, 120, 14, 32, 3,
                       LabelTable::defaultCap}));

TEST(BucketFlood, ResultsDependOnContentNotOnWhereTheArraysLie)
{
    const Pixel3Array relief = randomRelief(30, 40, 21, 12);
    // Writes the relief into the given level array at that array's own lower bound, marks every
    // label -1, reserves label 0 and draws the ring. It then floods and returns the labels in
    // iteration order.
    auto flood = [&](Pixel3Array levels, IntArray labels) {
        levels = relief.copy().reindex(levels.lbound());
        labels = -1;
        Watershed::BucketFloodState state(levels, labels, 4);
        state.labelTable().newLabel();
        frame(labels, ring);
        Watershed::floodBuckets(state, ProgressScope());
        return std::vector<int>(labels.begin(), labels.end());
    };
    Pixel3Array own = levelImage(30, 40);
    Pixel3Array wideLevels = levelImage(41, 53, 0, Index2(-20, 6));
    IntArray wideLabels = labelImage(wideLevels, 9);
    // Rows -15 to 14 and columns 10 to 49 make 30 by 40, the relief's size, inside the 41 by 53
    // arrays that start at (-20, 6).
    const tessel::utility::Rect inside(Index2(-15, 10), Index2(14, 49));
    EXPECT_EQ(flood(own, labelImage(own)),
              flood(tessel::utility::subarrayKeepingIndices(wideLevels, inside),
                    tessel::utility::subarrayKeepingIndices(wideLabels, inside)));
    // A pixel outside the view keeps its label 9, so the flood wrote only inside the view.
    EXPECT_EQ(wideLabels(-20, 6), 9);
}

// ---------------------------------------------------------------------------------------------
// Progress and refusals

TEST(BucketFlood, ProgressClimbsWithinItsShareAndCancelUnwinds)
{
    Pixel3Array levels = randomRelief(400, 400, 31, 64);
    IntArray labels = labelImage(levels, -1);
    frame(labels, ring);
    {
        RecordingSink sink;
        // The scope maps its own fractions 0 to 1 onto 0 to 0.5 of the sink, so reporting 0.5
        // sends 0.25.
        ProgressScope scope(&sink, 0.0f, 0.5f);
        scope.report(0.5f); // the flood starts where its scope stands
        Watershed::BucketFloodState state(levels, labels, 0);
        Watershed::floodBuckets(state, scope);
        ASSERT_GE(sink.fractions.size(), 5u);
        for (std::size_t i = 1; i < sink.fractions.size(); ++i) {
            EXPECT_GE(sink.fractions[i], 0.25f);
            // The bound 0.05 * 0.25 + 0.95 * 0.5 = 0.4875 lies 95% of the way from where the scope
            // stood (0.25) to its end (0.5).
            EXPECT_LE(sink.fractions[i], 0.05f * 0.25f + 0.95f * 0.5f + 1e-6f);
            EXPECT_GE(sink.fractions[i], sink.fractions[i - 1]);
        }
    }
    // The first flood filled the labels, so they are reset and the ring redrawn for the cancelled
    // run.
    labels = -1;
    frame(labels, ring);
    CancellingSink cancelling;
    Watershed::BucketFloodState state(levels, labels, 0);
    EXPECT_THROW(Watershed::floodBuckets(state, ProgressScope(&cancelling, 0.0f, 1.0f)),
                 NyExCancel);
    // The exception thrown in the first report leaves floodBuckets with no further report.
    EXPECT_EQ(cancelling.reports, 1);
}

namespace {

struct RefusalCase
{
    const char *what;
    // Leaves the labels without a ring.
    bool unframed;
    int offset;
    // Number of buckets, so valid priorities are 0 to bucketCount - 1.
    int bucketCount;
    LabelTable table;
};
GLIM_CASE_NAME(RefusalCase, what);

class BucketFloodRefusal : public ::testing::TestWithParam<RefusalCase>
{
};

} // namespace

TEST_P(BucketFloodRefusal, BadSetUpsAreRefusedBeforeAnyLabelChanges)
{
    const RefusalCase &k = GetParam();
    Pixel3Array levels = randomRelief(8, 9, 5, 8);
    // Guarantees a seed level of 150, which has no bucket when only buckets 0 to 149 exist.
    levels(4, 4)(0) = 150; // the highest seed level
    IntArray labels = labelImage(levels, -1);
    if (!k.unframed)
        frame(labels, ring);
    // Copy of the labels, to show that a refused flood wrote none.
    const IntArray before = labels.copy();
    Watershed::BucketFloodState state(levels, labels, k.offset, k.bucketCount);
    // The case's table replaces the state's, so a cap of -1 or a next of -3 reaches the flood.
    state.labelTable() = k.table;
    EXPECT_THROW(Watershed::floodBuckets(state, ProgressScope()), std::invalid_argument) << k.what;
    EXPECT_TRUE(blitz::all(labels == before)) << k.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BucketFloodRefusal,
    ::testing::Values(RefusalCase {"unframed", true, 0, 256, LabelTable {}},
                      RefusalCase {"negative offset", false, -1, 256, LabelTable {}},
                      RefusalCase {"no bucket for a seed level", false, 0, 150, LabelTable {}},
                      RefusalCase {"negative cap", false, 0, 256, LabelTable {-1, 0}},
                      RefusalCase {"negative next", false, 0, 256, LabelTable {10, -3}}));

TEST(BucketFlood, AQueueJustLargeEnoughForTheSeedsSuffices)
{
    Pixel3Array levels = randomRelief(8, 9, 5, 8);
    levels = Pixel3(0, 0, 0);
    // The only seed level above 0 is 150. Its steps have priority min(150, max(200, 0) + 100) =
    // 150, and later steps min(150, 100) = 100, so 151 buckets (0 to 150) hold every priority.
    levels(4, 4) = Pixel3(150, 200, 0);
    IntArray labels = labelImage(levels, -1);
    frame(labels, ring);
    Watershed::BucketFloodState state(levels, labels, 100, 151);
    EXPECT_NO_THROW(Watershed::floodBuckets(state, ProgressScope()));
}
