/*
 * Checks a linearly scaled variable, where value = min + n·(max − min) with no clamping. Int
 * values round to nearest with halves up and saturate at the int limits. The normalised value is
 * computed in floating point. changed() compares against a saved snapshot, and text uses the
 * default stream format.
 */
#include "engine/interface/VarScaled.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <sstream>

using nymask::VarScaled;

namespace {

struct IntRounding
{
    double normalised;
    int expected; // in the range 0 to 3
};

GLIM_CASE_NAME(IntRounding, normalised);

} // namespace

class VarScaledIntRounding : public ::testing::TestWithParam<IntRounding>
{
};

TEST_P(VarScaledIntRounding, RoundsToNearestWithHalvesUp)
{
    VarScaled<int, int> overlap(0, 3);
    // Range 0 to 3: 1/6 gives 0.5, rounded up to 1; 0.49 gives 1.47, so 1; 0.5 gives 1.5, so 2. −1
    // and 2 map to −3 and 6, ±1e30 saturate, and NaN gives 0.
    overlap.setNormalised(GetParam().normalised);
    EXPECT_EQ(overlap.value(), GetParam().expected);
    EXPECT_EQ(overlap.get(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VarScaledIntRounding,
    ::testing::Values(IntRounding {0.0, 0}, IntRounding {1.0 / 6.0, 1}, IntRounding {0.49, 1},
                      IntRounding {0.5, 2}, IntRounding {1.0, 3}, IntRounding {-1.0, -3},
                      IntRounding {2.0, 6}, IntRounding {1e30, INT_MAX},
                      IntRounding {-1e30, INT_MIN},
                      IntRounding {std::numeric_limits<double>::quiet_NaN(), 0}));

TEST(VarScaled, FloatMapsLinearly)
{
    VarScaled<float, float> focus(0.0f, 4.0f);
    focus.setNormalised(0.125);
    EXPECT_EQ(focus.value(), 0.5f);
    EXPECT_DOUBLE_EQ(focus.normalised(), 0.125);
    focus.setValue(6.0f);
    EXPECT_DOUBLE_EQ(focus.normalised(), 1.5); // outside the range: not clamped here
}

TEST(VarScaled, IntNormalisedDividesAsFloatingPoint)
{
    VarScaled<int, int> careful(0, 50);
    // 16/50 = 0.32; the extreme range spans more than an int holds, so the division must happen in
    // floating point to give exactly 1.0.
    careful.setValue(16);
    EXPECT_DOUBLE_EQ(careful.normalised(), 0.32);
    VarScaled<int, int> extreme(INT_MIN, INT_MAX);
    extreme.setValue(INT_MAX);
    EXPECT_DOUBLE_EQ(extreme.normalised(), 1.0);
}

TEST(VarScaled, SnapshotChangedAndPrint)
{
    VarScaled<float, float> focus(0.0f, 4.0f);
    EXPECT_FALSE(focus.changed());
    focus.setValue(0.5f);
    EXPECT_TRUE(focus.changed());
    std::ostringstream out;
    // print writes the saved value, then the effective one.
    focus.print(out);
    EXPECT_EQ(out.str(), "0, 0.5");
    focus.snapshot();
    EXPECT_FALSE(focus.changed());
    EXPECT_EQ(focus.saved(), 0.5f);
}

TEST(VarScaled, TextIsDefaultStreamFormat)
{
    VarScaled<float, float> share(0.0f, 0.5f);
    share.setValue(static_cast<float>(1.0 / 6.0));
    // Six significant digits, switching to exponent form for 1234567.
    EXPECT_EQ(share.toString(), "0.166667");
    share.setValue(1234567.0f);
    EXPECT_EQ(share.toString(), "1.23457e+06");
    VarScaled<int, int> smooth(0, 100);
    smooth.setValue(1000000);
    EXPECT_EQ(smooth.toString(), "1000000");
}

TEST(Variable, IntStoredAsFloatTruncatesTowardZero)
{
    VarScaled<int, float> width(0.0f, 40.0f);
    // The float is truncated toward zero when read as int: 2.83 gives 2 and −2.83 gives −2,
    // infinity saturates and NaN gives 0.
    width.setValue(2.83f);
    EXPECT_EQ(width.get(), 2);
    width.setValue(-2.83f);
    EXPECT_EQ(width.get(), -2);
    width.setValue(std::numeric_limits<float>::infinity());
    EXPECT_EQ(width.get(), INT_MAX);
    width.setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(width.get(), 0);
}
