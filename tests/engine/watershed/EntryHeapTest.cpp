#include "engine/watershed/EntryHeap.h"
#include "engine/watershed/Watershed.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

using classification::EntryHeap;
using classification::Watershed;

namespace {

// The order a flood needs, written independently: higher priority, then fewer plateau steps,
// then fewer path steps.
using Key = std::tuple<long long, int, int>;
Key keyOf(const Watershed::Entry &e)
{
    return Key(-static_cast<long long>(e.priority), e.plateau, e.path);
}

} // namespace

TEST(EntryHeap, LeavesByPriorityThenPlateauThenPath)
{
    EntryHeap<Watershed::Entry> heap;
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
        if (coin(random) != 0 || reference.empty()) {
            const Watershed::Entry e {i, i, priority(random), steps(random), steps(random)};
            heap.push(e);
            reference.insert(keyOf(e));
        } else {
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
