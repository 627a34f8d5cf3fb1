#pragma once

#include "engine/classification/ContourRecord.h"
#include "engine/interface/ArrayUtility.h"

#include <vector>

namespace classification {

/// Finds and traces every boundary between two regions of a label image, by walking along the
/// pixel sides (cracks) that separate them.
///
/// `regionMap` holds one int label per pixel; only the labels inside `domain` (inclusive corners,
/// in the map's own indices) are read. Everything outside the domain, whatever the map holds
/// there and whether or not the map covers it, counts as label -1; a domain position the map does
/// not cover counts as -1 too. The map is not changed.
///
/// `records` is cleared and receives one record per traced boundary, in the order of discovery:
/// the sides are visited column by column (columns lo.col .. hi.col + 1, rows lo.row .. hi.row + 1
/// within each), testing each pixel's left and then its top side; a side that separates two
/// labels and has not been travelled from either side starts a trace. Boundaries with the outside
/// (label -1 in either field) are included. A boundary that ends at a junction of three or more
/// regions, or at the domain's edge, gives an open corner list from one end to the other; a closed
/// boundary gives its loop from the start corner round to the start corner again, followed by one
/// more corner (the start side's other end). Every list has at least two corners.
///
/// Deterministic and linear in the number of boundary sides. Runs on the calling thread; throws
/// std::bad_alloc when memory runs out and std::length_error for a domain whose corners do not fit
/// an int.
void traceContours(const tessel::utility::Rect &domain, const tessel::utility::IntArray &regionMap,
                   std::vector<ContourRecord> &records);

} // namespace classification
