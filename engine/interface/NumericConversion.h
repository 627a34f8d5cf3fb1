#pragma once

// Conversions from double that stay defined for every input. A plain cast of a NaN or of a value
// outside the target's range is undefined behaviour, so each helper decides those cases first.

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

namespace tessel::utility {

/// x truncated toward zero, saturated to [INT_MIN, INT_MAX]; NaN gives 0.
inline int truncateToInt(double x)
{
    if (std::isnan(x))
        return 0;
    if (x <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (x >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(x);
}

/// x rounded to float; finite values beyond float's range become the infinity of their sign, NaN
/// stays NaN.
inline float narrowToFloat(double x)
{
    if (std::isfinite(x) && std::fabs(x) > static_cast<double>(FLT_MAX))
        return x > 0.0 ? std::numeric_limits<float>::infinity()
                       : -std::numeric_limits<float>::infinity();
    return static_cast<float>(x);
}

} // namespace tessel::utility
