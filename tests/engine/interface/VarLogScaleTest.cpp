/*
 * Checks a log-scaled variable. Its range ends are kept as natural logarithms, and a normalised n
 * maps to exp(ln min + n·(ln max − ln min)). The tests cover that mapping, its unclamped inverse,
 * non-finite results for values without a logarithm, and the truncating, saturating int effective
 * value.
 */
#include "engine/interface/VarLogScale.h"

#include <gtest/gtest.h>

#include <cmath>

using nymask::VarLogScale;

TEST(VarLogScale, RangeEndsAreStoredAsLogarithms)
{
    VarLogScale<float, float> tolerance(1.0, 4.0);
    EXPECT_FLOAT_EQ(tolerance.minimum(), 0.0f);
    EXPECT_FLOAT_EQ(tolerance.maximum(), static_cast<float>(std::log(4.0)));
}

TEST(VarLogScale, MapsLogarithmically)
{
    VarLogScale<float, float> tolerance(1.0, 4.0);
    // ln 1 = 0, so 0.5 gives exp(0.5·ln 4) = 2; setValue(8) gives ln 8 / ln 4 = 1.5, outside [0,
    // 1] and not clamped.
    tolerance.setNormalised(0.5);
    EXPECT_FLOAT_EQ(tolerance.value(), 2.0f);
    tolerance.setNormalised(0.51);
    EXPECT_NEAR(tolerance.value(), std::pow(4.0, 0.51), 1e-6);
    EXPECT_NEAR(tolerance.normalised(), 0.51, 1e-7);
    tolerance.setValue(8.0f);
    EXPECT_NEAR(tolerance.normalised(), 1.5, 1e-7);
}

TEST(VarLogScale, ValuesWithoutLogarithmGiveNoNumberAndNoFault)
{
    VarLogScale<float, float> tolerance(1.0, 4.0);
    // ln 0 is −∞ and ln(−1) is NaN, and 1e10·ln 4 overflows exp to infinity; none of these may
    // throw.
    tolerance.setValue(0.0f);
    EXPECT_TRUE(std::isinf(tolerance.normalised()));
    tolerance.setValue(-1.0f);
    EXPECT_TRUE(std::isnan(tolerance.normalised()));
    tolerance.setNormalised(1e10);
    EXPECT_TRUE(std::isinf(tolerance.value()));
}

TEST(VarLogScale, IntEffectiveValueTruncates)
{
    VarLogScale<int, float> width(1.0, 32.0);
    // 11.05 truncates to 11, while infinity saturates to INT_MAX.
    width.setValue(11.05f);
    EXPECT_EQ(width.get(), 11);
    EXPECT_EQ(width.toString(), "11");
    width.setNormalised(1e10); // infinity saturates
    EXPECT_EQ(width.get(), 2147483647);
}

// Every whole width must survive the trip through its normalised value; the restore after a
// cancelled analysis depends on it.
TEST(VarLogScale, WholeValuesSurviveNormalisedRoundTrip)
{
    VarLogScale<int, float> width(1.0, 32.0);
    for (int w = 1; w <= 32; ++w) {
        width.setValue(static_cast<float>(w));
        width.setNormalised(width.normalised());
        EXPECT_EQ(width.value(), static_cast<float>(w)) << w;
    }
}
