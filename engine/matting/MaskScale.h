#pragma once

// The factor between the full resolution of a cut-out and the working resolution of its status
// image.

#include "engine/interface/ArrayUtility.h"

namespace classification {

/// The integer factor s (1, 2, 4 or 8) with target size about s x status size, both sizes given
/// as (rows, columns), every component at least 1.
///
/// Equal sizes give 1. Otherwise each axis gives a ratio r = (target - 1) / (status - 1), or
/// target / status when the status image is one pixel wide along it, and r selects the factor
/// by the exclusive bands 0.9..1.1 -> 1, 1.8..2.2 -> 2, 3.6..4.4 -> 4. Where the axes meet no band
/// the factor is 8; where only one axis meets a band, or both meet the same, that band's factor;
/// where they meet different bands, the factor of the axis with more status pixels (rows on a
/// tie), whose ratio is the sharper one.
int maskScaleFactor(const tessel::utility::Index2 &targetSize,
                    const tessel::utility::Index2 &statusSize);

} // namespace classification
