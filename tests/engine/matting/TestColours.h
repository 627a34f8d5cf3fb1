#pragma once

#include "engine/matting/Colour.h"

#include <array>

namespace mattingtest {

/// A pixel's samples in memory order (blue, green, red, alpha), comparable and printable.
template<class T> std::array<int, 4> samples(const tessel::utility::Colour<T> &pixel)
{
    return {int(pixel(0)), int(pixel(1)), int(pixel(2)), int(pixel(3))};
}

} // namespace mattingtest
