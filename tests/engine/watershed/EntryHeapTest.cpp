/*
 * Tests the order in which EntryHeap and PackedEntryHeap release watershed entries. keyOf writes
 * that order independently as a tuple, so a std::multiset can act as the reference in randomised
 * runs of interleaved pushes and pops. PackedEntryHeap is compared move for move against
 * EntryHeap, ties included, and its bounds checks are exercised on construction and on push.
 */
#include "engine/watershed/EntryHeap.h"
#include "engine/watershed/PackedEntryHeap.h"
#include "engine/watershed/Watershed.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <stdexcept>
#include <tuple>

using classification::EntryHeap;
using classification::Watershed;

namespace {

// The order a flood needs, written independently: higher priority, then fewer plateau steps,
// then fewer path steps.
using Key = std::tuple<long long, int, int>;
Key keyOf(const Watershed::Entry &e)
{
    // The priority is widened before it is negated, so the negation cannot overflow and the
    // multiset's ascending order puts the highest priority first.
    return Key(-static_cast<long long>(e.priority), e.plateau, e.path);
}

} // namespace

TEST(EntryHeap, LeavesByPriorityThenPlateauThenPath)
{
    EntryHeap<Watershed::Entry> heap;
    // Expected order: entry 2 has the highest priority, 7; entries 4 and 3 tie on priority 5 and
    // plateau 1, and 4 leaves first because its path 4 is below 20; entry 1 with plateau 3
    // follows, and entry 5 with priority -2 comes last.
    heap.push({0, 1, 5, 3, 9});
    heap.push({0, 2, 7, 8, 8});
    heap.push({0, 3, 5, 1, 20});
    heap.push({0, 4, 5, 1, 4});
    heap.push({0, 5, -2, 0, 0});
    std::vector<int> order;
    while (!heap.empty())
        order.push_back(heap.pop().to);
    EXPECT_EQ(order, (std::vector<int> {2, 4, 3, 1, 5}));
}

class EntryHeapRandom : public ::testing::TestWithParam<unsigned>
{
};

TEST_P(EntryHeapRandom, InterleavedPushesAndPopsMatchAnOrderedMultiset)
{
    std::mt19937 random(GetParam());
    // Narrow ranges make many ties in one or two of the three keys.
    std::uniform_int_distribution<int> priority(-3, 6), steps(0, 4), coin(0, 2);
    EntryHeap<Watershed::Entry> heap;
    std::multiset<Key> reference;
    for (int i = 0; i < 20000; ++i) {
        // Pushes on two of the three coin values, so the heap tends to grow; an empty reference
        // forces a push, so pop is never called on an empty heap.
        if (coin(random) != 0 || reference.empty()) {
            const Watershed::Entry e {i, i, priority(random), steps(random), steps(random)};
            heap.push(e);
            reference.insert(keyOf(e));
        } else {
            // Only keys are compared, since entries with equal keys may leave in either order
            // here.
            ASSERT_EQ(keyOf(heap.top()), *reference.begin());
            ASSERT_EQ(keyOf(heap.pop()), *reference.begin());
            reference.erase(reference.begin());
        }
        ASSERT_EQ(heap.size(), reference.size());
    }
    while (!reference.empty()) {
        ASSERT_EQ(keyOf(heap.pop()), *reference.begin());
        reference.erase(reference.begin());
    }
    EXPECT_TRUE(heap.empty());
}

INSTANTIATE_TEST_SUITE_P(Seeds, EntryHeapRandom, ::testing::Values(1u, 2u, 3u, 77u));

// 4000000000 lies above the int range, so it orders highest only if the unsigned priority is
// compared as unsigned.
TEST(EntryHeap, UnsignedPrioritiesOrderAboveTheIntRange)
{
    EntryHeap<Watershed::CellQueueEntry> heap;
    heap.push({0, 1, 5u, 0, 0});
    heap.push({0, 2, 4000000000u, 0, 0});
    heap.push({0, 3, 0u, 0, 0});
    EXPECT_EQ(heap.pop().to, 2);
    EXPECT_EQ(heap.pop().to, 1);
    EXPECT_EQ(heap.pop().to, 3);
}

namespace {

using classification::PackedEntryHeap;
using CellEntry = Watershed::CellQueueEntry;

struct PackedCase
{
    const char *name;
    unsigned seed;
    unsigned maxPriority;
    int maxSteps;
};
GLIM_CASE_NAME(PackedCase, name);

class PackedEntryHeapOrder : public ::testing::TestWithParam<PackedCase>
{
};

} // namespace

// The packed heap must make the very moves of EntryHeap: the same entries, ties included (told
// apart by their from and to), leave in the same order for the same pushes and pops.
TEST_P(PackedEntryHeapOrder, LeavesInExactlyTheOrderOfEntryHeap)
{
    const PackedCase &c = GetParam();
    std::mt19937 random(c.seed);
    std::uniform_int_distribution<unsigned> priority(0, c.maxPriority);
    std::uniform_int_distribution<int> steps(0, c.maxSteps), coin(0, 2);
    EntryHeap<CellEntry> plain;
    // The packed heap is built from the largest priority and the largest step count that will be
    // pushed.
    PackedEntryHeap<CellEntry> packed(c.maxPriority, std::uint64_t(c.maxSteps));
    const auto same = [](const CellEntry &a, const CellEntry &b) {
        return a.from == b.from && a.to == b.to && a.priority == b.priority
            && a.plateau == b.plateau && a.path == b.path;
    };
    for (int i = 0; i < 20000; ++i) {
        if (coin(random) != 0 || plain.empty()) {
            // from and to differ for every entry, so same() tells apart ties in the three keys.
            const CellEntry e {i, -i, priority(random), steps(random), steps(random)};
            plain.push(e);
            packed.push(e);
        } else {
            ASSERT_TRUE(same(plain.top(), packed.top())) << "step " << i;
            ASSERT_TRUE(same(plain.pop(), packed.pop())) << "step " << i;
        }
        ASSERT_EQ(plain.size(), packed.size());
    }
    while (!plain.empty())
        ASSERT_TRUE(same(plain.pop(), packed.pop()));
    EXPECT_TRUE(packed.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, PackedEntryHeapOrder,
    ::testing::Values(
        PackedCase {"seed 1, priorities to 3, steps to 2", 1u, 3u, 2},
        PackedCase {"seed 2, priorities to 6, steps to 4", 2u, 6u, 4},
        PackedCase {"seed 3, priorities to 4000000000, steps to 3", 3u, 4000000000u, 3},
        PackedCase {"seed 4, priorities to 1, steps to 2147483647", 4u, 1u, 2147483647}));

TEST(PackedEntryHeap, BoundsMustFitOneKeyAndEntriesTheBounds)
{
    EXPECT_TRUE(PackedEntryHeap<CellEntry>::fits(0xFFFFu, 0xFFFFFFu)); // 16 + 2 * 24 bits
    EXPECT_FALSE(PackedEntryHeap<CellEntry>::fits(0x1FFFFu, 0xFFFFFFu)); // 17 + 2 * 24 bits
    EXPECT_TRUE(PackedEntryHeap<CellEntry>::fits(0u, 0xFFFFFFFFu)); // the steps take all 64 bits
    EXPECT_THROW(PackedEntryHeap<CellEntry>(0x1FFFFu, 0xFFFFFFu), std::invalid_argument);

    PackedEntryHeap<CellEntry> heap(10u, 5u);
    // A priority above the bound, a step above the bound and a negative step are each refused with
    // std::out_of_range, and a refused push leaves the heap empty.
    EXPECT_THROW(heap.push({0, 1, 11u, 0, 0}), std::out_of_range);
    EXPECT_THROW(heap.push({0, 1, 3u, 6, 6}), std::out_of_range);
    EXPECT_THROW(heap.push({0, 1, 3u, -1, 0}), std::out_of_range);
    EXPECT_TRUE(heap.empty());

    // With priority bound 0 the steps may use the full 32-bit range; the plateau of 2147483647
    // must come back intact, and path 4 leaves before path 5.
    PackedEntryHeap<CellEntry> wide(0u, 0xFFFFFFFFu);
    wide.push({0, 1, 0u, 2147483647, 5});
    wide.push({0, 2, 0u, 2147483647, 4});
    EXPECT_EQ(wide.pop().to, 2);
    const CellEntry last = wide.pop();
    EXPECT_EQ(last.plateau, 2147483647);
    EXPECT_EQ(last.path, 5);
}
