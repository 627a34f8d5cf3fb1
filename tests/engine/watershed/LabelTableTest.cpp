/*
 * Checks LabelTable's counter. newLabel returns next and advances it while next is at most cap.
 * After that it returns cap and leaves next alone, so next stops one past cap. At a cap of
 * INT_MAX, next stops at INT_MAX without wrapping.
 */
#include "engine/watershed/LabelTable.h"

#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using classification::LabelTable;

namespace {

struct TableCase
{
    const char *name;
    int cap;
    int next;
    std::vector<int> labels; ///< what successive requests receive
    // The value of next once every label in the list has been requested.
    int nextAfter;
};
GLIM_CASE_NAME(TableCase, name);

class LabelTableCases : public ::testing::TestWithParam<TableCase>
{
};

} // namespace

TEST(LabelTable, StartsAtZeroWithTheOwnersCap)
{
    const LabelTable table;
    EXPECT_EQ(table.cap, 2147483646);
    EXPECT_EQ(table.next, 0);
}

TEST_P(LabelTableCases, HandsOutNextUntilTheCapThenTheCap)
{
    const TableCase &c = GetParam();
    LabelTable table {c.cap, c.next};
    std::vector<int> labels;
    for (std::size_t i = 0; i < c.labels.size(); ++i)
        labels.push_back(table.newLabel());
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(table.next, c.nextAfter);
}

// Trace of "cap 1, next 0": labels 0 and 1 advance next to 2, which is past the cap, so the two
// further requests both get 1.
INSTANTIATE_TEST_SUITE_P(
    Table, LabelTableCases,
    ::testing::Values(TableCase {"cap INT_MAX - 1, next 0", 2147483646, 0, {0, 1, 2}, 3},
                      TableCase {"cap 1, next 0", 1, 0, {0, 1, 1, 1}, 2},
                      TableCase {"cap 0, next 0", 0, 0, {0, 0}, 1},
                      TableCase {"cap 5, next 9", 5, 9, {5, 5}, 9},
                      TableCase {"cap INT_MAX - 1, next INT_MAX - 2",
                                 2147483646,
                                 2147483645,
                                 {2147483645, 2147483646, 2147483646},
                                 2147483647},
                      // A cap of INT_MAX must not overflow next.
                      TableCase {"cap INT_MAX, next INT_MAX - 1",
                                 INT_MAX,
                                 INT_MAX - 1,
                                 {INT_MAX - 1, INT_MAX, INT_MAX},
                                 INT_MAX}));
