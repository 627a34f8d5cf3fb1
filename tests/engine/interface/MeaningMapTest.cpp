/*
 * Checks that a MeaningMap built over a range with value-to-text pairs formats its current value
 * as "value=text" when that value has an entry and as the bare number otherwise, and that
 * meaning() returns null for values without one.
 */
#include "engine/interface/MeaningMap.h"

#include <gtest/gtest.h>

using nymask::MeaningMap;

TEST(MeaningMap, TextAppendsMeaningWhenTheValueHasOne)
{
    MeaningMap contrast(0, 2, {{0, "low"}, {1, "medium"}, {2, "high"}});
    const struct
    {
        int value;
        const char *text;
    } cases[] = {{0, "0=low"}, {1, "1=medium"}, {2, "2=high"}, {3, "3"}, {-1, "-1"}};
    for (const auto &c : cases) {
        contrast.setValue(c.value);
        EXPECT_EQ(contrast.toString(), c.text);
    }
}

TEST(MeaningMap, MeaningLookup)
{
    MeaningMap sampling(0, 1, {{0, "global"}, {1, "both"}});
    ASSERT_NE(sampling.meaning(1), nullptr);
    EXPECT_EQ(*sampling.meaning(1), "both");
    EXPECT_EQ(sampling.meaning(7), nullptr);
}
