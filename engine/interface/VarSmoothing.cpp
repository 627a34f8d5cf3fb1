#include "engine/interface/VarSmoothing.h"

#include "engine/interface/NumericConversion.h"
#include "engine/interface/Variables.h"

#include <algorithm>
#include <cmath>

namespace nymask {

namespace {

// Stored values below this switch the smoothing off.
constexpr float smoothingThreshold = 1.0f;
// The texture filter's octave offset of the disk size.
constexpr double filterOffset = 0.5;

} // namespace

VarSmoothing::VarSmoothing(double lowest, double highest) : VarLogScale<int, float>(lowest, highest)
{
}

int VarSmoothing::get() const
{
    if (value_ < smoothingThreshold)
        return 0;
    const Variables &variables = registry();
    const double scale = std::pow(2.0, variables.textureFilter() - filterOffset);
    const double size
        = std::ceil(variables.inFocusEdgeWidth() * static_cast<double>(value_) * scale);
    // The subtraction stays in floating point so that a saturated size cannot overflow.
    return tessel::utility::truncateToInt(std::max(1.0, size - 1.0));
}

std::string VarSmoothing::toString() const
{
    const int size = get();
    if (size == 0)
        return "Off";
    return std::to_string(static_cast<long long>(size) + 1);
}

} // namespace nymask
