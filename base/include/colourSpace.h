#pragma once

// Conversions between RGB and hue, lightness and saturation (HLS) on small integer scales, and
// the two float helpers they are built from. Pure functions: any thread may call them.

#include <cstdint>

namespace Zc {
namespace colour {

/// Colour-space codes understood by convertSpace.
enum SpaceCode : int {
    /// Red, green, blue.
    spaceRgb = 0,
    /// Hue, lightness, saturation. Hue 0 and full scale are both red; it runs red, yellow, green,
    /// cyan, blue, magenta.
    spaceHls = 1
};

/// Converts three components in place from `sourceSpace` to `targetSpace` (codes of SpaceCode).
///
/// Every component runs from 0 to `fullScale` (for example 255 for bytes). The arithmetic is in
/// single precision and every result is truncated toward zero; results that would not fit a
/// signed 16-bit value (only possible for components outside 0 .. fullScale, or a fullScale of 0)
/// are clamped to that range, and a result that is not a number becomes 0. From a space to itself
/// nothing changes. Any other pair of codes writes "<file>: <line>: Not yet implemented!" to the
/// standard error stream and leaves the components unchanged.
void convertSpace(int sourceSpace, int targetSpace, std::int16_t &first, std::int16_t &second,
                  std::int16_t &third, float fullScale);

/// True when |a - b| < tolerance.
bool isClose(float a, float b, float tolerance);

/// One RGB channel of an HLS colour: m1 and m2 are the low and high channel levels of the colour
/// (0 .. 1) and h the channel's hue position in sixths of the hue circle (one turn may be added
/// or taken away: h from -6 to 12). Rises linearly from m1 to m2 over the first sixth, stays at m2
/// up to the third, falls back to m1 over the fourth and stays there.
float hueToChannel(float m1, float m2, float h);

} // namespace colour
} // namespace Zc
