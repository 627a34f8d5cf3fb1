#pragma once

#include <vector>

namespace classification {

/// A polyline vertex in (row, column) order, in pixel-corner units of the region map.
struct FloatPoint
{
    float row;
    float col;

    friend bool operator==(const FloatPoint &a, const FloatPoint &b)
    {
        return a.row == b.row && a.col == b.col;
    }
    friend bool operator!=(const FloatPoint &a, const FloatPoint &b) { return !(a == b); }
};

/// A smoothed outline. It is closed when its first and last points are exactly equal.
using FloatPolyline = std::vector<FloatPoint>;

} // namespace classification
