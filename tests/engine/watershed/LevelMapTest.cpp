/*
 * Checks LevelMap, which gives each distinct six-byte CellKey an index in order of first insertion
 * and finds keys again by that index. Each cell stores a label starting at -1 and a count starting
 * at 0. Indices and iteration order must survive growth, and they restart at 0 after clear.
 */
#include "engine/watershed/LevelMap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using classification::CellKey;
using classification::LevelMap;

TEST(LevelMap, InsertAddsAnUnlabelledEmptyCellOnce)
{
    LevelMap map;
    EXPECT_EQ(map.find(CellKey {1, 1, 1, 1, 1, 1}), -1) << "an empty map finds nothing";
    const int a = map.insert(CellKey {1, 1, 1, 1, 1, 1});
    const int b = map.insert(CellKey {1, 1, 1, 1, 1, 2});
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    // Inserting a key that is already present returns its old index and adds no cell.
    EXPECT_EQ(map.insert(CellKey {1, 1, 1, 1, 1, 1}), a);
    EXPECT_EQ(map.size(), 2);
    EXPECT_EQ(map[a].label, -1);
    EXPECT_EQ(map[a].count, 0u);
    map[a].count += 3;
    EXPECT_EQ(map[map.find(CellKey {1, 1, 1, 1, 1, 1})].count, 3u);
    EXPECT_EQ(map.find(CellKey {2, 1, 1, 1, 1, 1}), -1);
}

TEST(LevelMap, ManyKeysKeepTheirIndicesAndInsertionOrderAcrossGrowth)
{
    std::mt19937 random(5);
    // Few values per channel: structured keys like those of a feature image.
    std::uniform_int_distribution<int> byte(0, 15);
    LevelMap map;
    std::map<CellKey, int> reference;
    std::vector<CellKey> order;
    for (int i = 0; i < 60000; ++i) {
        CellKey key;
        for (unsigned char &k : key)
            k = static_cast<unsigned char>(byte(random) * 17);
        const int index = map.insert(key);
        // The ordered map gives each new key the next insertion position, which is the index
        // insert must return.
        const auto [it, added] = reference.emplace(key, static_cast<int>(order.size()));
        if (added)
            order.push_back(key);
        ASSERT_EQ(index, it->second);
        ++map[index].count;
    }
    ASSERT_EQ(map.size(), static_cast<int>(order.size()));
    int i = 0;
    for (const auto &cell : map) {
        ASSERT_EQ(cell.key, order[static_cast<std::size_t>(i)]);
        ASSERT_EQ(map.find(cell.key), i);
        ++i;
    }
}

TEST(LevelMap, ClearEmptiesAndTheMapIsReusable)
{
    LevelMap map;
    map.reserve(1000);
    for (int v = 0; v < 200; ++v)
        map.insert(CellKey {static_cast<unsigned char>(v), 0, 0, 0, 0, 0});
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.find(CellKey {5, 0, 0, 0, 0, 0}), -1);
    EXPECT_EQ(map.insert(CellKey {7, 0, 0, 0, 0, 0}), 0);
    EXPECT_EQ(map.find(CellKey {7, 0, 0, 0, 0, 0}), 0);
}
