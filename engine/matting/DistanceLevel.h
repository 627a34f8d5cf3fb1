#pragma once

#include <vector>

namespace classification {

/// A working pixel position, row then column.
struct DistancePosition
{
    int row;
    int column;
};

/// The pixels that received one distance level during distance propagation, in the order in
/// which they received it. Levels themselves are the keys of the propagation's level map.
struct DistanceLevel
{
    std::vector<DistancePosition> pixels;
};

} // namespace classification
