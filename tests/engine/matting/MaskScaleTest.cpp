/*
 * Checks maskScaleFactor, which picks a factor of 1, 2, 4 or 8 between a target size and a status
 * size, against a table of described cases.
 */
#include "engine/matting/MaskScale.h"

#include <gtest/gtest.h>

namespace {

using classification::maskScaleFactor;
using tessel::utility::Index2;

// One table row: a description printed on failure, both sizes as rows and columns, and the
// expected factor.
struct ScaleCase
{
    const char *what;
    Index2 target; // rows, columns
    Index2 status;
    int factor;
};

TEST(MaskScale, FactorsTable)
{
    // Per the descriptions, an axis ratio is (target - 1) / (status - 1), e.g. 999 / 499 for
    // heights 1000 and 500, and a one-pixel status axis uses the target's extent. Ratios of
    // exactly 1.1 or 0.9 fall outside the band for 1, and a ratio of 3 fits no band. When the
    // axes' bands disagree, the longer status axis decides, or the heights on a square.
    const ScaleCase cases[] = {
        {"equal sizes", {1000, 800}, {1000, 800}, 1},
        {"equal one-pixel images", {1, 1}, {1, 1}, 1},
        {"heights 1000 and 500: r = 999 / 499", {1000, 1600}, {500, 800}, 2},
        {"reduction rounded up", {1001, 1601}, {501, 801}, 2},
        {"four", {800, 1200}, {200, 300}, 4},
        {"eight is everything else", {800, 1200}, {100, 150}, 8},
        {"a ratio of 3 on both axes meets no band", {300, 300}, {100, 100}, 8},
        {"r = 1.1 exactly on both axes is outside the band", {12, 12}, {11, 11}, 8},
        {"r = 0.9 exactly on both axes is outside the band", {10, 10}, {11, 11}, 8},
        {"a one-row status image takes the widths", {2, 16}, {1, 8}, 2},
        {"a one-column status image", {16, 2}, {8, 1}, 2},
        {"one status pixel: the target's size itself", {2, 2}, {1, 1}, 2},
        {"one status pixel, four times", {4, 4}, {1, 1}, 4},
        {"one axis without a band: the other decides", {1000, 1500}, {500, 500}, 2},
        {"the heights without a band: the widths decide", {1500, 1000}, {500, 500}, 2},
        {"bands disagree: the longer status axis decides", {400, 4000}, {200, 1000}, 4},
        {"bands disagree, taller status image", {2000, 400}, {500, 200}, 4},
        {"bands disagree on a square: the heights", {1000, 2000}, {500, 500}, 2},
    };
    for (const ScaleCase &c : cases)
        EXPECT_EQ(maskScaleFactor(c.target, c.status), c.factor) << c.what;
}

} // namespace
