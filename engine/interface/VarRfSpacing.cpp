/*
 * Computes the effective resolution spacing from the stored logarithmic value and from two
 * variables of the owning registry, which it reads at each call.
 */
#include "engine/interface/VarRfSpacing.h"

#include "engine/interface/NumericConversion.h"
#include "engine/interface/Variables.h"

#include <algorithm>
#include <cmath>

namespace nymask {

namespace {

constexpr int minimumSpacing = 2;
// Each texture-filter step widens the spacing by half an octave.
constexpr double octavesPerFilterStep = 0.5;

} // namespace

VarRfSpacing::VarRfSpacing(double lowest, double highest)
    : VarLogScale<float, float>(lowest, highest)
{
}

float VarRfSpacing::get() const
{
    const Variables &variables = registry();
    // Example: a texture filter of 1 gives a scale of 2^0.5 ≈ 1.414. With an edge width of 4 and a
    // stored value of 1, ceil(5.657) = 6, and the max then keeps any result below 2 at 2.
    const double scale = std::pow(2.0, octavesPerFilterStep * variables.textureFilter());
    const double spacing
        = std::ceil(variables.inFocusEdgeWidth() * static_cast<double>(value_) * scale);
    return static_cast<float>(std::max(minimumSpacing, tessel::utility::truncateToInt(spacing)));
}

} // namespace nymask
