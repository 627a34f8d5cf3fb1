#include "engine/interface/VarMaxColourBits.h"

#include "engine/interface/Variables.h"

#include <algorithm>

namespace nymask {

namespace {

constexpr long long highestEffectiveBits = 8;

} // namespace

VarMaxColourBits::VarMaxColourBits(int minimum, int maximum) : VarScaled<int, int>(minimum, maximum)
{
}

int VarMaxColourBits::get() const
{
    // Wide arithmetic: the stored value is not range-checked.
    const long long bits = static_cast<long long>(value_) - registry().edgeContrast() + 1;
    return static_cast<int>(std::clamp(bits, 0LL, highestEffectiveBits));
}

} // namespace nymask
