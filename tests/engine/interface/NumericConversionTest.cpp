/*
 * Checks two narrowing helpers. truncateToInt must drop the fraction toward zero, clamp
 * out-of-range and infinite inputs to INT_MIN or INT_MAX, and map NaN to 0. narrowToFloat must
 * keep values a float can hold, turn overflow into an infinity of the same sign, and keep NaN as
 * NaN.
 */
#include "engine/interface/NumericConversion.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

struct IntCase
{
    const char *name;
    double input;
    int expected;
};
GLIM_CASE_NAME(IntCase, name);

} // namespace

class TruncateToInt : public ::testing::TestWithParam<IntCase>
{
};

TEST_P(TruncateToInt, SaturatesAndTruncatesTowardZero)
{
    EXPECT_EQ(tessel::utility::truncateToInt(GetParam().input), GetParam().expected);
}

// The cases next to the int bounds pin the edges. 2147483646.9 loses only its fraction, while
// 2147483647.0 and -2147483648.0 are exactly INT_MAX and INT_MIN. -0.99 must give 0, not -1,
// because truncation goes toward zero.
INSTANTIATE_TEST_SUITE_P(Cases, TruncateToInt,
                         ::testing::Values(IntCase {"2.83", 2.83, 2}, IntCase {"-2.83", -2.83, -2},
                                           IntCase {"0", 0.0, 0}, IntCase {"-0.99", -0.99, 0},
                                           IntCase {"2147483646.9", 2147483646.9, 2147483646},
                                           IntCase {"2147483647", 2147483647.0, INT_MAX},
                                           IntCase {"1e+20", 1e20, INT_MAX},
                                           IntCase {"-1e+20", -1e20, INT_MIN},
                                           IntCase {"-2147483648", -2147483648.0, INT_MIN},
                                           IntCase {"inf", infinity, INT_MAX},
                                           IntCase {"-inf", -infinity, INT_MIN},
                                           IntCase {"nan", notANumber, 0}));

TEST(NarrowToFloat, KeepsRepresentableValuesAndSaturatesToInfinity)
{
    EXPECT_EQ(tessel::utility::narrowToFloat(0.5), 0.5f);
    EXPECT_EQ(tessel::utility::narrowToFloat(1.0 / 3.0), 1.0f / 3.0f);
    // FLT_MAX converts exactly, so saturation starts only beyond it; 1e300 and -1e300 lie far
    // outside the float range and must become infinities of their own sign.
    EXPECT_EQ(tessel::utility::narrowToFloat(static_cast<double>(FLT_MAX)), FLT_MAX);
    EXPECT_EQ(tessel::utility::narrowToFloat(1e300), std::numeric_limits<float>::infinity());
    EXPECT_EQ(tessel::utility::narrowToFloat(-1e300), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(tessel::utility::narrowToFloat(infinity), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(tessel::utility::narrowToFloat(notANumber)));
}
