#pragma once

#include "engine/interface/ArrayUtility.h"
#include "engine/interface/ProgressScope.h"

namespace classification {

/// The majority vote of the partition application: every region r of `regions` (0 ..
/// regionCount - 1) takes the level label that occurs most often among its pixels, and each of
/// its pixels gets that label in `levelLabels`.
///
/// Pixels count in raster order and a region's best label changes only when a count becomes
/// strictly greater, so a tie goes to the label that reached the count first. Pixels whose
/// region lies outside 0 .. regionCount - 1 keep their level label; level labels below 0 (cells
/// the partition does not know) take no part, and a region with no other label keeps its
/// pixels' labels. The work grows with the pixels and the labels present, never with the label
/// values. `regions` must cover the domain of `levelLabels`.
///
/// Progress: the counting on `scope` up to 0.7 (a report every 256th row), the writing on the
/// rest (every 512th row). Throws NyExCancel and std::bad_alloc. Engine command thread only.
void voteRegionMajorities(const tessel::utility::IntArray &regions, int regionCount,
                          tessel::utility::IntArray &levelLabels,
                          tessel::utility::ProgressScope scope);

} // namespace classification
