/*
 * Tests the RGB/HLS conversion on triples of 16-bit channels. The helper converted copies a
 * triple, converts the copy in place with convertSpace and returns it, so each expectation
 * compares whole triples, and the stream printers make failures readable. Two parameterised suites
 * cover the round trip through HLS and the piecewise hueToChannel function. The single tests cover
 * grey, hue wrap-around, conversion within one space, unknown space pairs that report on stderr,
 * other full scales, degenerate scales and the strictness of isClose.
 */
#include "base/include/colourSpace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

using Zc::colour::convertSpace;
using Zc::colour::hueToChannel;
using Zc::colour::isClose;
using Zc::colour::spaceHls;
using Zc::colour::spaceRgb;

// Default full scale, so channels run 0 to 255.
constexpr float kByteScale = 255.0f;

struct Triple
{
    std::int16_t a;
    std::int16_t b;
    std::int16_t c;
};

// EXPECT_EQ on whole triples needs this equality, and gtest uses the printer below to show
// mismatches.
bool operator==(const Triple &x, const Triple &y)
{
    return x.a == y.a && x.b == y.b && x.c == y.c;
}

std::ostream &operator<<(std::ostream &out, const Triple &t)
{
    return out << '(' << t.a << ", " << t.b << ", " << t.c << ')';
}

// t is taken by value, so the caller's triple is unchanged and the converted copy is returned.
Triple converted(int from, int to, Triple t, float fullScale = kByteScale)
{
    convertSpace(from, to, t.a, t.b, t.c, fullScale);
    return t;
}

/// A colour with its HLS values and the RGB that converting those back gives; single-precision
/// truncation makes the round trip lose up to a few units on some channels.
struct RoundTripCase
{
    Triple rgb;
    Triple hls;
    // What converting hls back yields, which need not equal rgb.
    Triple back;
};

std::ostream &operator<<(std::ostream &out, const RoundTripCase &c)
{
    return out << "rgb " << c.rgb;
}

class ColourSpaceRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(ColourSpaceRoundTrip, RgbToHlsAndBack)
{
    const RoundTripCase &c = GetParam();
    EXPECT_EQ(converted(spaceRgb, spaceHls, c.rgb), c.hls);
    // Converts the expected HLS rather than the first result, so a fault in one direction does not
    // also fail the other.
    EXPECT_EQ(converted(spaceHls, spaceRgb, c.hls), c.back);
}

// For example, red {255,0,0} gives hue 0, lightness 127 and saturation 255, and converting back
// gives 254 on the red channel.
INSTANTIATE_TEST_SUITE_P(
    ByteScale, ColourSpaceRoundTrip,
    ::testing::Values(RoundTripCase {{255, 0, 0}, {0, 127, 255}, {254, 0, 0}},
                      RoundTripCase {{0, 255, 0}, {85, 127, 255}, {0, 254, 0}},
                      RoundTripCase {{0, 0, 255}, {170, 127, 255}, {0, 0, 254}},
                      RoundTripCase {{255, 255, 0}, {42, 127, 255}, {254, 251, 0}},
                      RoundTripCase {{10, 200, 30}, {89, 105, 230}, {10, 199, 28}},
                      RoundTripCase {{12, 34, 56}, {148, 34, 164}, {12, 34, 55}},
                      RoundTripCase {{200, 100, 50}, {14, 125, 153}, {200, 99, 49}},
                      RoundTripCase {{255, 255, 255}, {0, 255, 0}, {255, 255, 255}},
                      RoundTripCase {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));

TEST(ColourSpace, GreyHasNoHueAndNoSaturationWhateverItsLightness)
{
    // A 16-bit counter holds 256, so the loop ends after 255 without wrapping.
    for (std::int16_t v = 0; v <= 255; ++v) {
        const Triple hls = converted(spaceRgb, spaceHls, {v, v, v});
        EXPECT_EQ(hls.a, 0) << v;
        EXPECT_EQ(hls.c, 0) << v;
        // Truncation may move the lightness one unit away from the grey level.
        EXPECT_NEAR(hls.b, v, 1) << v;
    }
    EXPECT_EQ(converted(spaceRgb, spaceHls, {100, 100, 100}), (Triple {0, 100, 0}));
}

TEST(ColourSpace, RedWithMoreLightnessAndClampedSaturation)
{
    // Pure red with lightness raised by 48 and saturation clamped at full scale.
    EXPECT_EQ(converted(spaceHls, spaceRgb, {0, 127 + 48, 255}), (Triple {255, 95, 95}));
}

// The hue wraps at full scale: 255 gives the same colour as 0.
TEST(ColourSpace, HueAtFullScaleIsRedAgain)
{
    EXPECT_EQ(converted(spaceHls, spaceRgb, {255, 175, 255}),
              converted(spaceHls, spaceRgb, {0, 175, 255}));
}

TEST(ColourSpace, SameSpaceLeavesValuesAlone)
{
    // The values lie outside 0 to 255, which shows that nothing is clamped when both spaces are
    // the same.
    const Triple values {-7, 300, 12};
    EXPECT_EQ(converted(spaceRgb, spaceRgb, values), values);
    EXPECT_EQ(converted(spaceHls, spaceHls, values), values);
}

TEST(ColourSpace, UnknownPairReportsAndLeavesValuesAlone)
{
    const Triple values {1, 2, 3};
    // In each pair at least one space id is unknown; the values must come back unchanged and the
    // report must name colourSpace.
    for (const auto &[from, to] : {std::pair {0, 2}, std::pair {2, 1}, std::pair {-1, 0}}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(converted(from, to, values), values);
        const std::string report = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find(": Not yet implemented!"), std::string::npos) << report;
        EXPECT_NE(report.find("colourSpace"), std::string::npos) << report;
    }
}

TEST(ColourSpace, OtherFullScales)
{
    // On a 0 .. 100 scale pure green is a third of the way round the hue circle.
    EXPECT_EQ(converted(spaceRgb, spaceHls, {0, 100, 0}, 100.0f), (Triple {33, 50, 100}));
}

TEST(ColourSpace, DegenerateScalesStayDefined)
{
    // A zero scale divides by zero; values out of range saturate. Nothing here may be undefined.
    const Triple zero = converted(spaceRgb, spaceHls, {10, 20, 30}, 0.0f);
    EXPECT_EQ(zero.a, 0);
    // A NaN scale must give all zeros rather than undefined casts.
    const Triple nan = converted(spaceHls, spaceRgb, {10, 20, 30}, std::nanf(""));
    EXPECT_EQ(nan, (Triple {0, 0, 0}));
    // With scale 1, out-of-range results saturate at the int16 limits.
    const Triple huge = converted(spaceHls, spaceRgb, {0, 32767, 32767}, 1.0f);
    EXPECT_EQ(huge.a, std::numeric_limits<std::int16_t>::min());
    EXPECT_EQ(huge.b, std::numeric_limits<std::int16_t>::max());
}

// A difference equal to the tolerance is not close, and a zero tolerance rejects even equal
// values.
TEST(ColourSpace, IsCloseIsStrict)
{
    EXPECT_TRUE(isClose(1.0f, 1.0005f, 0.001f));
    EXPECT_TRUE(isClose(1.0005f, 1.0f, 0.001f));
    EXPECT_FALSE(isClose(0.0f, 0.5f, 0.5f));
    EXPECT_FALSE(isClose(0.0f, 0.0f, 0.0f));
}

struct HueCase
{
    float h;
    float expected;
};

std::ostream &operator<<(std::ostream &out, const HueCase &c)
{
    return out << "h " << c.h;
}

class HueToChannel : public ::testing::TestWithParam<HueCase>
{
};

TEST_P(HueToChannel, PiecewiseLinearOverTheCircle)
{
    // Low level 0.2, high level 0.8.
    EXPECT_FLOAT_EQ(hueToChannel(0.2f, 0.8f, GetParam().h), GetParam().expected)
        << "h = " << GetParam().h;
}

// The period is 6: the channel rises from 0 to 1, stays high to 3, falls to 4 and stays low to 6.
// Inputs outside 0 to 6 wrap, so -0.5 acts as 5.5 and 8 acts as 2.
INSTANTIATE_TEST_SUITE_P(Sixths, HueToChannel,
                         ::testing::Values(HueCase {0.0f, 0.2f}, HueCase {0.5f, 0.5f},
                                           HueCase {1.0f, 0.8f}, HueCase {2.9f, 0.8f},
                                           HueCase {3.0f, 0.8f}, HueCase {3.5f, 0.5f},
                                           HueCase {4.0f, 0.2f}, HueCase {5.9f, 0.2f},
                                           HueCase {6.0f, 0.2f}, HueCase {6.5f, 0.5f},
                                           HueCase {8.0f, 0.8f}, HueCase {-0.5f, 0.2f},
                                           HueCase {-2.0f, 0.2f}, HueCase {-5.5f, 0.5f}));

} // namespace
