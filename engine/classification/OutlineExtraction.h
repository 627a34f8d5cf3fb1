#pragma once

#include "engine/classification/FloatPolyline.h"
#include "engine/classification/OutlineRecordArray.h"
#include "engine/interface/ArrayUtility.h"
#include "engine/interface/SessionState.h"

#include <vector>

namespace classification {

/// Turns the segmentation's region map into the smoothed outlines of its region boundaries.
///
/// `regionMap`: one int label per pixel (regions 0 and up) over at least `domain`, the analysed
/// area (inclusive corners, in the map's indices); the analysis passes its watershed labels, which
/// cover the domain grown by two pixels. Every element of the map outside the domain is set to -1;
/// the domain itself is only read. `parameters` are the outline tuning values copied from the
/// variables (midPoints = v-mdPt selects the smoothing, simplify = v-smplf the thinning tolerance,
/// smooth = v-smth the corner rounding distance); `imageTol` is the region tolerance.
///
/// `outlines` is cleared; when imageTol is 1.0 or less it stays empty. Otherwise every boundary is
/// traced, and each one between two regions (boundaries with the outside of the domain are
/// dropped) becomes a polyline in trace order: smoothed by the variant midPoints selects, thinned
/// with tolerance `simplify` unless it is 0, and corner-rounded twice with distance `smooth` unless
/// it is 0. A non-finite simplify or smooth counts as 0. Deterministic; runs on the calling
/// thread; throws std::bad_alloc when memory runs out.
void extractOutlines(tessel::utility::IntArray regionMap, const tessel::utility::Rect &domain,
                     const OutlineParameters &parameters, float imageTol,
                     std::vector<FloatPolyline> &outlines);

/// The analysis' outline step: extractOutlines, then one public record per outline, in order
/// (points x then y, that is column then row, in the map's pixel-corner coordinates).
///
/// The caller frees the session's previous records first and then stores the result with
/// `releaseInto(session.outlines, session.outlineCount)`; the session frees them with delete[] on
/// every record's points and then on the array (OutlineRecordArray::freeRecords). No outlines give
/// a null array and count 0. On an exception nothing is allocated and the caller's record is not
/// touched.
OutlineRecordArray buildOutlineRecords(tessel::utility::IntArray regionMap,
                                       const tessel::utility::Rect &domain,
                                       const OutlineParameters &parameters, float imageTol);

} // namespace classification
