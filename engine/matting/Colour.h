#pragma once

// The pixel of the engine's caller images and working images.
//
// A pixel is four samples in memory order blue, green, red, alpha: bytes for 8-bit images, unsigned
// 16-bit values in the machine's byte order for 16-bit images. Code names the samples through the
// channel indices below, never through bare numbers.

#include <blitz/array.h>

namespace tessel::utility {

/// One pixel: samples of type T (unsigned char or unsigned short) in the order of the channel
/// indices below. Colour<unsigned char> is the same type as Rgba8 of ArrayUtility.h, so a
/// session's working image can be handed over without conversion.
template<class T> using Colour = blitz::TinyVector<T, 4>;

constexpr int blueChannel = 0;
constexpr int greenChannel = 1;
constexpr int redChannel = 2;
constexpr int alphaChannel = 3;

template<class T> using ColourArray = blitz::Array<Colour<T>, 2>;

} // namespace tessel::utility
