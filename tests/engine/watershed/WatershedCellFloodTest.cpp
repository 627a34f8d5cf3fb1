/*
 * Tests Watershed::floodCells, which labels the -1 cells of a LevelMap histogram and returns the
 * label table's next. Pair and chain cases set out the joining rule: a cell joins a neighbour's
 * class only when it holds at most half that neighbour's count, at every step of the path. The
 * fuller cell starts first. Neighbours differ by one in exactly one of the six key bytes, without
 * wrap-around. Random histograms check that each class is one connected hill with one origin, that
 * pooled floods match one thread, and that a block-filled CellNeighbours table floods alike.
 */
#include "engine/classification/WorkerPool.h"
#include "engine/watershed/Watershed.h"

#include "FloodTestImages.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <queue>
#include <set>
#include <stdexcept>

using classification::CellKey;
using classification::LabelTable;
using classification::LevelMap;
using classification::Watershed;
using tessel::utility::ProgressScope;

namespace {

// A key and the pixel count to store for it.
struct Cell
{
    CellKey key;
    unsigned count;
};

LevelMap mapOf(const std::vector<Cell> &cells)
{
    LevelMap map;
    // Sets the count rather than adding to it, so a repeated key would keep its last count.
    for (const Cell &c : cells)
        map[map.insert(c.key)].count = c.count;
    return map;
}

std::vector<int> labelsOf(const LevelMap &map)
{
    std::vector<int> labels;
    for (const auto &cell : map)
        labels.push_back(cell.label);
    return labels;
}

std::size_t classCount(const LevelMap &map)
{
    const std::vector<int> labels = labelsOf(map);
    return std::set<int>(labels.begin(), labels.end()).size();
}

// The occupied cells one step away in one component.
std::vector<int> neighboursOf(const LevelMap &map, int cell)
{
    std::vector<int> result;
    // Each of the six components is tried one below, then one above; CellNeighbours is compared
    // against this order.
    for (std::size_t c = 0; c < 6; ++c) {
        for (int delta : {-1, 1}) {
            CellKey key = map[cell].key;
            const int v = key[c] + delta;
            // Steps off 0 or 255 are dropped, so the range does not wrap.
            if (v < 0 || v > 255)
                continue;
            key[c] = static_cast<unsigned char>(v);
            const int found = map.find(key);
            if (found >= 0)
                result.push_back(found);
        }
    }
    return result;
}

struct PairCase
{
    const char *name;
    unsigned first;
    unsigned second;
    // Expected number of classes, which is also the returned next since the table starts at 0.
    std::size_t classes;
};
GLIM_CASE_NAME(PairCase, name);

class CellFloodPair : public ::testing::TestWithParam<PairCase>
{
};

} // namespace

TEST_P(CellFloodPair, ACellJoinsItsNeighbourWhenItHoldsAtMostHalfAsMany)
{
    const PairCase &k = GetParam();
    // The keys differ by one in byte 3, so the two cells are neighbours.
    LevelMap map = mapOf({{CellKey {10, 20, 30, 40, 50, 60}, k.first},
                          {CellKey {10, 20, 30, 41, 50, 60}, k.second}});
    LabelTable table;
    EXPECT_EQ(Watershed::floodCells(map, table, ProgressScope()), static_cast<int>(k.classes));
    EXPECT_EQ(classCount(map), k.classes);
    // Index 0 holds first: whichever cell is fuller gets label 0, and on equal counts the first
    // one does.
    EXPECT_EQ(map[k.first >= k.second ? 0 : 1].label, 0)
        << "the fuller cell starts the first class";
}

// The smaller count is compared with half the larger, rounded down. So 100 takes 50 but not 51,
// 101 takes 50, and 1 / 2 = 0 means equal counts never join. The last case holds with counts near
// the unsigned range: 4000000000 / 2 = 2000000000.
INSTANTIATE_TEST_SUITE_P(Table, CellFloodPair,
                         ::testing::Values(PairCase {"100 beside 50: one class", 100, 50, 1},
                                           PairCase {"100 beside 51: two classes", 100, 51, 2},
                                           PairCase {"101 beside 50: one class", 101, 50, 1},
                                           PairCase {"50 beside 100: one class", 50, 100, 1},
                                           PairCase {"51 beside 100: two classes", 51, 100, 2},
                                           PairCase {"2 beside 1: one class", 2, 1, 1},
                                           PairCase {"1 beside 1: two classes", 1, 1, 2},
                                           PairCase {"7 beside 7: two classes", 7, 7, 2},
                                           PairCase {"4000000000 beside 2000000000: one class",
                                                     4000000000u, 2000000000u, 1}));

TEST(CellFlood, AChainIsAbsorbedWhileEachCellHoldsAtMostHalfOfEveryCellOnTheWay)
{
    // 100 -> 50 -> 26: the 26 cell is reached with at most 25, so it starts a class of its own;
    // 100 -> 50 -> 25 -> 12 is one hill.
    LevelMap broken = mapOf({{CellKey {0, 0, 0, 0, 0, 0}, 100},
                             {CellKey {1, 0, 0, 0, 0, 0}, 50},
                             {CellKey {1, 1, 0, 0, 0, 0}, 26}});
    LabelTable table;
    EXPECT_EQ(Watershed::floodCells(broken, table, ProgressScope()), 2);
    // Labels are in insertion order: the 100 and 50 cells share 0, and the 26 cell starts 1.
    EXPECT_EQ(labelsOf(broken), (std::vector<int> {0, 0, 1}));

    // Each key adds one in a further byte, so every cell neighbours only the cells before and
    // after it in the chain.
    LevelMap chain = mapOf({{CellKey {0, 0, 0, 0, 0, 0}, 100},
                            {CellKey {0, 0, 0, 0, 0, 1}, 50},
                            {CellKey {0, 0, 0, 0, 1, 1}, 25},
                            {CellKey {0, 0, 0, 1, 1, 1}, 12}});
    LabelTable other;
    EXPECT_EQ(Watershed::floodCells(chain, other, ProgressScope()), 1);
    EXPECT_EQ(classCount(chain), 1u);
}

TEST(CellFlood, OnlyCellsOneStepApartInOneComponentAreNeighbours)
{
    // Two steps apart, one step in two components, and the ends of a component's range (no
    // wrap-around) are not neighbours: every cell keeps a class of its own.
    LevelMap map = mapOf({{CellKey {10, 10, 10, 10, 10, 10}, 100},
                          {CellKey {12, 10, 10, 10, 10, 10}, 10},
                          {CellKey {11, 11, 10, 10, 10, 10}, 10},
                          {CellKey {0, 0, 0, 0, 0, 0}, 100},
                          {CellKey {255, 0, 0, 0, 0, 0}, 10}});
    LabelTable table;
    EXPECT_EQ(Watershed::floodCells(map, table, ProgressScope()), 5);
    // The top of the range is reachable from just below it.
    LevelMap top = mapOf({{CellKey {0, 0, 0, 0, 0, 254}, 100}, {CellKey {0, 0, 0, 0, 0, 255}, 10}});
    LabelTable other;
    EXPECT_EQ(Watershed::floodCells(top, other, ProgressScope()), 1);
}

TEST(CellFlood, WithoutUnlabelledCellsTheTableIsReturnedUnchanged)
{
    LevelMap map = mapOf({{CellKey {1, 1, 1, 1, 1, 1}, 5}, {CellKey {1, 1, 1, 1, 1, 2}, 3}});
    // Both cells are already labelled, so floodCells starts nothing and hands out no label.
    map[0].label = 4;
    map[1].label = 4;
    LabelTable table {LabelTable::defaultCap, 17};
    EXPECT_EQ(Watershed::floodCells(map, table, ProgressScope()), 17);
    EXPECT_EQ(labelsOf(map), (std::vector<int> {4, 4}));
    LevelMap empty;
    // An empty map likewise returns the table's next unchanged.
    EXPECT_EQ(Watershed::floodCells(empty, table, ProgressScope()), 17);
}

TEST(CellFlood, LabelsFromAnEarlierFloodStayAndBlockThePath)
{
    // The middle cell carries a label already: the outer cells cannot reach each other through
    // it, and the numbering continues from the table.
    LevelMap map = mapOf({{CellKey {0, 0, 0, 0, 0, 0}, 100},
                          {CellKey {1, 0, 0, 0, 0, 0}, 50},
                          {CellKey {2, 0, 0, 0, 0, 0}, 20}});
    // Keys 0 and 2 in byte 0 are not neighbours, and the labelled middle is not entered. So the 20
    // cell cannot join the 100 cell and starts a class of its own.
    map[1].label = 3;
    LabelTable table {LabelTable::defaultCap, 4};
    // Labels 4 and 5 go to the 100 and 20 cells, and next ends at 6.
    EXPECT_EQ(Watershed::floodCells(map, table, ProgressScope()), 6);
    EXPECT_EQ(labelsOf(map), (std::vector<int> {4, 3, 5}));
}

TEST(CellFlood, PastTheCapEveryNewClassSharesTheCap)
{
    // Keys 0, 5 and 9 in byte 0 are not neighbours, so each cell starts a class.
    LevelMap map = mapOf({{CellKey {0, 0, 0, 0, 0, 0}, 9},
                          {CellKey {5, 0, 0, 0, 0, 0}, 8},
                          {CellKey {9, 0, 0, 0, 0, 0}, 7}});
    // Cap 1: the 9 cell gets 0, the 8 cell gets 1, and the 7 cell gets 1 again; next stops at 2.
    LabelTable table {1, 0};
    EXPECT_EQ(Watershed::floodCells(map, table, ProgressScope()), 2);
    EXPECT_EQ(labelsOf(map), (std::vector<int> {0, 1, 1}));
}

TEST(CellFlood, ATableThatWouldHandOutMinusOneIsRefused)
{
    LevelMap map = mapOf({{CellKey {0, 0, 0, 0, 0, 0}, 9}});
    // A next of -1 or a cap of -1 would hand out -1, the value that marks an unlabelled cell.
    LabelTable negativeNext {5, -1};
    EXPECT_THROW(Watershed::floodCells(map, negativeNext, ProgressScope()), std::invalid_argument);
    LabelTable negativeCap {-1, 0};
    EXPECT_THROW(Watershed::floodCells(map, negativeCap, ProgressScope()), std::invalid_argument);
    // Neither refusal labelled the cell.
    EXPECT_EQ(map[0].label, -1);
}

namespace {

/// A random histogram: cells clustered around a few colour centres, counts falling away from
/// each centre with noise, so that hills, saddles and isolated cells all occur.
LevelMap randomHistogram(unsigned seed, int cells)
{
    std::mt19937 random(seed);
    // Centres in 20 to 235 keep a centre plus an offset of -1 to 1 inside 0 to 255.
    std::uniform_int_distribution<int> centre(20, 235), offset(-1, 1), pick(0, 4);
    std::vector<CellKey> centres(5);
    for (CellKey &c : centres)
        for (unsigned char &k : c)
            k = static_cast<unsigned char>(centre(random));
    LevelMap map;
    for (int i = 0; i < cells; ++i) {
        const CellKey &c = centres[static_cast<std::size_t>(pick(random))];
        CellKey key;
        int distance = 0;
        for (std::size_t k = 0; k < 6; ++k) {
            const int d = offset(random);
            // distance counts the key bytes moved off the centre, 0 to 6.
            distance += std::abs(d);
            key[k] = static_cast<unsigned char>(c[k] + d);
        }
        // Adds 1 + (64 >> distance): 65 at the centre, 33 one byte off, down to 2 six bytes off.
        // Repeated keys accumulate.
        map[map.insert(key)].count += static_cast<unsigned>(1 + (64 >> distance));
    }
    return map;
}

class CellFloodRandom : public ::testing::TestWithParam<unsigned>
{
};

} // namespace

TEST_P(CellFloodRandom, EachClassIsOneConnectedHillWithOneOrigin)
{
    LevelMap map = randomHistogram(GetParam(), 4000);
    // Labels start at 10, so every label must lie in 10 to count - 1.
    LabelTable table {LabelTable::defaultCap, 10};
    const int count = Watershed::floodCells(map, table, ProgressScope());
    EXPECT_EQ(count, table.next);

    std::map<int, std::vector<int>> classes;
    for (int cell = 0; cell < map.size(); ++cell) {
        ASSERT_GE(map[cell].label, 10);
        ASSERT_LT(map[cell].label, count);
        classes[map[cell].label].push_back(cell);
    }
    // With next starting at 10, count - 10 labels were handed out, and each must mark some cell.
    EXPECT_EQ(classes.size(), static_cast<std::size_t>(count - 10)) << "every label is used";

    for (const auto &[label, cells] : classes) {
        // Connected through cells of the class.
        std::set<int> reached {cells.front()};
        std::queue<int> open;
        open.push(cells.front());
        while (!open.empty()) {
            const int x = open.front();
            open.pop();
            for (int y : neighboursOf(map, x)) {
                if (map[y].label == label && reached.insert(y).second)
                    open.push(y);
            }
        }
        ASSERT_EQ(reached.size(), cells.size()) << "class " << label << " is not connected";

        // A cell joins only through a neighbour of its class holding at least twice as many
        // pixels; exactly one cell of each class (where it started) has no such neighbour.
        int origins = 0;
        for (int y : cells) {
            bool fed = false;
            for (int x : neighboursOf(map, y))
                fed = fed || (map[x].label == label && (map[x].count >> 1) >= map[y].count);
            origins += fed ? 0 : 1;
        }
        ASSERT_EQ(origins, 1) << "class " << label;
    }
}

TEST_P(CellFloodRandom, SevenLevelsOnAPoolGiveTheResultsOfOneThread)
{
    auto floodAll = [&](int threads) {
        std::vector<LevelMap> maps;
        // Each level has its own map, table and count slot, so tasks share no result.
        std::vector<LabelTable> tables(7);
        std::vector<int> counts(7, -1);
        for (unsigned level = 0; level < 7; ++level)
            maps.push_back(randomHistogram(GetParam() * 7 + level, 3000));
        classification::WorkerPool pool(threads);
        // The producer hands out levels 6 down to 0, then returns false to end the run.
        int next = 6;
        pool.run<int>(
            [&](int &level) {
                if (next < 0)
                    return false;
                level = next--;
                return true;
            },
            [&](int level) {
                const auto l = static_cast<std::size_t>(level);
                counts[l] = Watershed::floodCells(maps[l], tables[l], ProgressScope());
            });
        // The counts, followed by each map's labels in level order.
        std::vector<int> result = counts;
        for (const LevelMap &map : maps) {
            const std::vector<int> labels = labelsOf(map);
            result.insert(result.end(), labels.begin(), labels.end());
        }
        return result;
    };
    const std::vector<int> single = floodAll(1);
    EXPECT_EQ(floodAll(8), single);
    EXPECT_EQ(floodAll(3), single);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CellFloodRandom, ::testing::Values(1u, 2u, 3u, 4u));

TEST(CellFlood, ReportsClimbWhenTheScopeHasASink)
{
    // Every cell of a 6^6 block, with random counts: about half a million queue entries.
    std::mt19937 random(9);
    std::uniform_int_distribution<unsigned> count(1, 1000);
    LevelMap map;
    for (int i = 0; i < 46656; ++i) {
        CellKey key;
        // The base-6 digits of i fill the six key bytes, so every key with bytes 0 to 5 occurs
        // once.
        for (int k = 0, rest = i; k < 6; ++k, rest /= 6)
            key[static_cast<std::size_t>(k)] = static_cast<unsigned char>(rest % 6);
        map[map.insert(key)].count = count(random);
    }
    floodtest::RecordingSink sink;
    LabelTable table;
    Watershed::floodCells(map, table, ProgressScope(&sink, 0.0f, 1.0f));
    ASSERT_GE(sink.fractions.size(), 3u);
    for (std::size_t i = 1; i < sink.fractions.size(); ++i)
        EXPECT_GE(sink.fractions[i], sink.fractions[i - 1]);
    // The last report stays within floodShare.
    EXPECT_LE(sink.fractions.back(), Watershed::floodShare);
}

TEST_P(CellFloodRandom, NeighboursLookedUpInBlocksFloodAlike)
{
    LevelMap plain = randomHistogram(GetParam() * 11, 3000);
    LevelMap blocked = plain;
    // The table holds, in neighbourhood order, exactly the occupied cells one step away.
    classification::CellNeighbours neighbours(blocked);
    for (int first = 0; first < blocked.size(); first += 700)
        neighbours.lookUp(blocked, first, std::min(blocked.size(), first + 700));
    for (int cell = 0; cell < blocked.size(); ++cell) {
        std::vector<int> found;
        // Each cell has kPerCell slots. kNone marks an empty slot, and the filled slots must list
        // the neighbours in neighboursOf order.
        for (int k = 0; k < classification::CellNeighbours::kPerCell; ++k)
            if (neighbours.of(cell)[k] != classification::CellNeighbours::kNone)
                found.push_back(neighbours.of(cell)[k]);
        ASSERT_EQ(found, neighboursOf(blocked, cell)) << "cell " << cell;
    }

    LabelTable plainTable;
    LabelTable blockedTable;
    // The overload taking the neighbour table must give the same next and labels as the one that
    // looks neighbours up itself.
    EXPECT_EQ(Watershed::floodCells(blocked, neighbours, blockedTable, ProgressScope()),
              Watershed::floodCells(plain, plainTable, ProgressScope()));
    EXPECT_EQ(labelsOf(blocked), labelsOf(plain));
}

TEST(CellFlood, ANeighbourTableOfAnotherMapIsRefused)
{
    LevelMap map = mapOf({{{1, 1, 1, 1, 1, 1}, 10}, {{2, 1, 1, 1, 1, 1}, 4}});
    // Built for a one-cell map, so it does not match the two-cell map.
    const classification::CellNeighbours other(mapOf({{{1, 1, 1, 1, 1, 1}, 10}}));
    LabelTable table;
    EXPECT_THROW(Watershed::floodCells(map, other, table, ProgressScope()), std::invalid_argument);
    // The refused flood left both cells unlabelled.
    EXPECT_EQ(labelsOf(map), (std::vector<int> {-1, -1}));
    classification::CellNeighbours own(map);
    // A block end of 3 lies past the two cells.
    EXPECT_THROW(own.lookUp(map, 0, 3), std::out_of_range);
}
