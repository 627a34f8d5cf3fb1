/*
 * Converts three 16-bit components between RGB and HLS. The components are scaled to 0..1 floats
 * by fullScale, worked in sixths of the hue circle, then scaled back with truncation through
 * truncateToInt16. convertSpace picks the direction from the two codes. rgbToHls finds the largest
 * channel with isClose, and hlsToRgb builds each channel with hueToChannel from the colour's low
 * and high levels, red and blue offset by two sixths.
 */
#include "base/include/colourSpace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <limits>

namespace Zc {
namespace colour {

namespace {

/// Red, green and blue are told apart from the largest channel with this tolerance.
constexpr float kMaxChannelTolerance = 0.001f;

/// Truncates toward zero into the 16-bit range; values beyond it saturate and NaN becomes 0, so
/// the conversion to an integer is always defined.
std::int16_t truncateToInt16(float value)
{
    // NaN arises for instance from 0 / 0 when fullScale is 0.
    if (std::isnan(value))
        return 0;
    const float low = static_cast<float>(std::numeric_limits<std::int16_t>::min());
    const float high = static_cast<float>(std::numeric_limits<std::int16_t>::max());
    return static_cast<std::int16_t>(std::clamp(value, low, high));
}

void rgbToHls(std::int16_t &red, std::int16_t &green, std::int16_t &blue, float fullScale)
{
    const float r = red / fullScale;
    const float g = green / fullScale;
    const float b = blue / fullScale;

    const float maxChannel = std::max(r, std::max(g, b));
    const float minChannel = std::min(r, std::min(g, b));
    const float lightness = (maxChannel + minChannel) / 2.0f;

    float hue = 0.0f;
    float saturation = 0.0f;
    // Equal channels are grey: hue and saturation stay 0. Worked case at 255: (255, 0, 0) gives
    // max 1, min 0, lightness 0.5, saturation 1, hue 0, written as (0, 127, 255) because 127.5
    // truncates.
    if (std::fabs(maxChannel - minChannel) > FLT_EPSILON) {
        const float delta = maxChannel - minChannel;
        // Lightness below one half divides by the sum of the extremes, otherwise by its distance
        // from 2, keeping saturation within 0..1.
        saturation = lightness < 0.5f ? delta / (maxChannel + minChannel)
                                      : delta / (2.0f - maxChannel - minChannel);

        const float redDistance = (maxChannel - r) / delta;
        const float greenDistance = (maxChannel - g) / delta;
        const float blueDistance = (maxChannel - b) / delta;
        float sixths = 0.0f;
        // Ties at the maximum go to red, then green; yellow (255, 255, 0) takes the red branch: 1
        // - 0 gives sixths 1, hue 1/6.
        if (isClose(r, maxChannel, kMaxChannelTolerance))
            sixths = blueDistance - greenDistance;
        else if (isClose(g, maxChannel, kMaxChannelTolerance))
            sixths = 2.0f + redDistance - blueDistance;
        else if (isClose(b, maxChannel, kMaxChannelTolerance))
            sixths = 4.0f + greenDistance - redDistance;
        // Red largest with blue above green gives a negative value; adding one turn brings it into
        // 0..6.
        if (sixths < 0.0f)
            sixths += 6.0f;
        hue = sixths / 6.0f;
    }

    red = truncateToInt16(hue * fullScale);
    green = truncateToInt16(lightness * fullScale);
    blue = truncateToInt16(saturation * fullScale);
}

void hlsToRgb(std::int16_t &hue, std::int16_t &lightness, std::int16_t &saturation, float fullScale)
{
    const float sixths = (hue / fullScale) * 6.0f;
    const float l = lightness / fullScale;
    const float s = saturation / fullScale;

    // The colour's high channel level; `low` mirrors it about l.
    const float high = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float low = 2.0f * l - high;

    float r = l;
    float g = l;
    float b = l;
    // Zero saturation is grey, so every channel keeps l.
    if (s != 0.0f) {
        // Red sits two sixths ahead of green and blue two behind: hue 0, l 0.5, s 1 gives high 1,
        // low 0, and positions 2, 0 and -2 (wrapped to 4) give 1, 0, 0.
        r = hueToChannel(low, high, sixths + 2.0f);
        g = hueToChannel(low, high, sixths);
        b = hueToChannel(low, high, sixths - 2.0f);
    }

    hue = truncateToInt16(r * fullScale);
    lightness = truncateToInt16(g * fullScale);
    saturation = truncateToInt16(b * fullScale);
}

} // namespace

void convertSpace(int sourceSpace, int targetSpace, std::int16_t &first, std::int16_t &second,
                  std::int16_t &third, float fullScale)
{
    if (sourceSpace == targetSpace)
        return;
    if (sourceSpace == spaceRgb && targetSpace == spaceHls) {
        rgbToHls(first, second, third, fullScale);
        return;
    }
    if (sourceSpace == spaceHls && targetSpace == spaceRgb) {
        hlsToRgb(first, second, third, fullScale);
        return;
    }
    // Any other pair of codes reports itself and leaves all three components unchanged.
    std::cerr << __FILE__ << ": " << __LINE__ << ": Not yet implemented!" << std::endl;
}

bool isClose(float a, float b, float tolerance)
{
    return std::fabs(a - b) < tolerance;
}

float hueToChannel(float m1, float m2, float h)
{
    // One turn at most is added or taken away, so only h from -6 to 12 lands within 0..6; 6 and 0
    // both give m1.
    if (h > 6.0f)
        h -= 6.0f;
    if (h < 0.0f)
        h += 6.0f;
    if (h < 1.0f)
        return m1 + (m2 - m1) * h;
    if (h < 3.0f)
        return m2;
    if (h < 4.0f)
        return m1 + (m2 - m1) * (4.0f - h);
    return m1;
}

} // namespace colour
} // namespace Zc
