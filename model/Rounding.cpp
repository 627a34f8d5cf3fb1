#include "model/Rounding.h"

#include <cmath>
#include <limits>

int roundHalfUp(double value)
{
    if (std::isnan(value))
        return 0;
    // Clamp first: converting a double outside the int range is undefined.
    const double lowest = double(std::numeric_limits<int>::min());
    const double highest = double(std::numeric_limits<int>::max());
    if (value >= highest)
        return std::numeric_limits<int>::max();
    if (value <= lowest)
        return std::numeric_limits<int>::min();
    if (value >= 0.0)
        return int(std::trunc(value + 0.5) >= highest ? highest : std::trunc(value + 0.5));
    // Below zero: step down to the next lower integer first, so that truncation toward zero
    // rounds the remaining fraction half up.
    const double below = std::trunc(value - 1.0);
    return int(below + std::trunc(value - below + 0.5));
}
