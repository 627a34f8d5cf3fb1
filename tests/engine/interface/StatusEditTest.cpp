/*
 * Checks classification's status-edit rules: which pixels a stroke may change, and how a new class
 * is written. selectMasks turns a target and scope into masks, and matchesStatus applies fromMask
 * to a pixel's status and the allowed-from set.
 */
#include "engine/interface/StatusEdit.h"

#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

using namespace classification;

// Which pixels a stroke may change, by target, scope and the pixel's flags. The brushes pass
// `from` = unassigned plus every class whose protection is off.
struct FlagCase
{
    const char *what;
    int to;
    int scope;
    unsigned char from;
    unsigned char status;
    bool changes;
};
GLIM_CASE_NAME(FlagCase, what);

class StrokeFlags : public ::testing::TestWithParam<FlagCase>
{
};

TEST_P(StrokeFlags, SourceTestFollowsTheSelectMaskRule)
{
    const FlagCase &c = GetParam();
    const SelectMasks masks = selectMasks(c.to, c.scope);
    EXPECT_EQ(matchesStatus(c.status, c.from, masks.fromMask), c.changes) << c.what;
}

// Cases are named by index because their descriptions contain spaces, which gtest does not allow
// in test names.
INSTANTIATE_TEST_SUITE_P(
    Table, StrokeFlags,
    ::testing::Values(
        FlagCase{"delete over unassigned", 4, 0, 0x0f, 0x01, true},
        FlagCase{"delete over keep when keep is unprotected", 4, 0, 0x0f, 0x02, true},
        FlagCase{"delete over keep when keep is protected", 4, 0, 0x0d, 0x02, false},
        FlagCase{"delete over a forced edge, exact", 4, 0, 0x0f, 0x11, false},
        FlagCase{"delete over a protected pixel, local", 4, 1, 0x0f, 0x21, false},
        FlagCase{"exact erase over a forced edge", 1, 0, 0x0f, 0x14, true},
        FlagCase{"exact erase over a protected pixel", 1, 0, 0x0f, 0x24, false},
        FlagCase{"local erase over a forced edge", 1, 1, 0x0f, 0x14, false},
        FlagCase{"local erase over a protected pixel", 1, 1, 0x0f, 0x24, false},
        FlagCase{"keep over blend", 2, 1, 0x0f, 0x08, true},
        FlagCase{"nothing outside the engine's area", 2, 0, 0x0f, 0x00, false}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST(SelectMasks, ClassesReplaceTheNibbleAndOtherTargetsNothing)
{
    for (int to : {2, 4, 8}) {
        EXPECT_EQ(selectMasks(to, 0).toMask, 0x0f);
        EXPECT_EQ(selectMasks(to, 0).fromMask, 0x3f);
    }
    // Exact erase masks out the 0x10 bit (0x2f), so a 0x14 pixel can match. Local erase keeps that
    // bit (0x3f), so it cannot, as the table's erase rows show.
    EXPECT_EQ(selectMasks(1, 0).fromMask, 0x2f);
    EXPECT_EQ(selectMasks(1, 1).fromMask, 0x3f);
    for (int to : {0, 3, 16}) {
        EXPECT_EQ(selectMasks(to, 0).toMask, 0);
        EXPECT_FALSE(isClassStatus(to));
    }
    // Only the low nibble is replaced: 0x14 with 0x02 under 0x0f gives 0x12.
    EXPECT_EQ(newStatus(0x14, 0x02, 0x0f), 0x12) << "the flags stay";
}
