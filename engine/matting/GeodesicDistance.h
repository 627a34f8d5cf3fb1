#pragma once

// Keep and delete distances of the working pixels, measured through the pixels that carry neither
// mark.
//
// For a pixel that is neither keep nor delete, component 0 is the length of the cheapest chain of
// 8-neighbour steps inside the working rectangle from a keep pixel to it, every pixel after the
// first being neither keep nor delete; component 1 is the same from a delete pixel. An axial step
// costs axialStep, a diagonal one diagonalStep; lengths are accumulated in single precision with
// one rounding per step. Pixels that carry keep or delete hold (0, 0); a component that no chain
// reaches holds unreachedDistance.

#include "engine/interface/ArrayUtility.h"
#include "engine/interface/ProgressScope.h"

namespace classification {

using DistancePair = tessel::utility::Vec<float, 2>; ///< (keep distance, delete distance)
using DistancePairArray = blitz::Array<DistancePair, 2>;

/// Cost of one step to a row or column neighbour (float bits 0x3F76415E).
constexpr float axialStep = 0x1.ec82bcp-1f;
/// Cost of one step to a diagonal neighbour (float bits 0x3FAE2340).
constexpr float diagonalStep = 0x1.5c468p+0f;
/// The distance of a pixel that no chain reaches: half the largest float (bits 0x7EFFFFFF), so
/// that the sum of two of them stays finite.
constexpr float unreachedDistance = 0x1.fffffep+126f;

/// Distances over the domain of `status`, the status bytes of the working rectangle W (a view
/// keeping session indices; only the keep bit 2 and the delete bit 4 are read). The result covers
/// W with its base at W's lower corner. Neighbours outside W are never looked at, so marks just
/// outside W do not count. `progress` receives no reports (the step is short next to its
/// neighbours). Runs on the calling thread; throws only std::bad_alloc.
DistancePairArray geodesicDistance(const tessel::utility::ByteArray &status,
                                   tessel::utility::ProgressScope progress);

} // namespace classification
