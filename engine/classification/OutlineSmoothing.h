#pragma once

#include "engine/classification/ContourRecord.h"
#include "engine/classification/FloatPolyline.h"

#include <vector>

namespace classification {

// Smoothing: each variant turns the corner lists p0 .. p(n-1) of the records whose two labels are
// both different from -1 into new polylines appended to `polylines`, in record order (records
// with a -1 label add nothing). Points are computed in float as the variant's integer sums times
// the multiplier 0.5, 1/3, 0.25, 0.2 or 1/6:
//
//   1  the midpoint of every segment (pk, pk+1)
//   2  (2 pk + pk+1) / 3 and (pk + 2 pk+1) / 3 for every segment
//   3  (3 pk + pk+1) / 4 and (pk + 3 pk+1) / 4 for every segment
//   4  (pk-1 + 2 pk + pk+1) / 4 for every interior corner k = 1 .. n-2
//   5  (pk-1 + 3 pk + pk+1) / 5 for every interior corner
//   6  (pk-1 + 4 pk + pk+1) / 6 for every interior corner
//   7  the corners themselves
//
// An open list (first corner different from the last) gives p0, the variant's points, p(n-1). A
// closed list gives, for variants 1 to 3, the points of all n - 1 segments and, for variant 7,
// p0 .. p(n-2); for variants 4 to 6 the interior corners' points followed by the closing corner
// (p1 + p(n-2) + w p0) / (w + 2) with w = 2, 3, 4; then every closed result repeats its own first
// point. A list of fewer than two corners is copied as it is. Calling thread; std::bad_alloc when
// memory runs out.
void smoothContours1(const std::vector<ContourRecord> &records,
                     std::vector<FloatPolyline> &polylines);
void smoothContours2(const std::vector<ContourRecord> &records,
                     std::vector<FloatPolyline> &polylines);
void smoothContours3(const std::vector<ContourRecord> &records,
                     std::vector<FloatPolyline> &polylines);
void smoothContours4(const std::vector<ContourRecord> &records,
                     std::vector<FloatPolyline> &polylines);
void smoothContours5(const std::vector<ContourRecord> &records,
                     std::vector<FloatPolyline> &polylines);
void smoothContours6(const std::vector<ContourRecord> &records,
                     std::vector<FloatPolyline> &polylines);
void smoothContours7(const std::vector<ContourRecord> &records,
                     std::vector<FloatPolyline> &polylines);

/// The variant that the tuning value v-mdPt selects: 0 .. 5 give variants 1 .. 6, every other
/// value (6 and above, or negative) variant 7.
void smoothContours(int midPoints, const std::vector<ContourRecord> &records,
                    std::vector<FloatPolyline> &polylines);

/// Thins one polyline in place, keeping its first and last points: a point survives when it lies
/// farther than `tolerance` from the chord between the kept points around it (the farthest such
/// point first, ties to the earliest). A closed polyline is first split at its first point
/// farthest from P0 among P1 .. P(m-2), and both halves are thinned; it stays closed. Points
/// between two equal kept points are all dropped. Polylines of fewer than two points, and closed
/// ones of fewer than three, are left as they are. `tolerance` should be finite.
void thinPolyline(FloatPolyline &polyline, float tolerance);
/// thinPolyline on every polyline.
void thinPolylines(std::vector<FloatPolyline> &polylines, float tolerance);

/// Rounds the corners of one polyline in place: every interior vertex V (and, for a closed
/// polyline, its closing vertex P0) with neighbours A and B becomes two points on its legs,
/// V + min(r, |A - V| / 4) towards A and then V + min(r, |B - V| / 4) towards B, where
/// r = distance / sqrt(g / 2) and g = 1 + cos of the angle between A - V and V - B (2 on a straight
/// run, 0 where the line turns straight back). A vertex with g below 1e-6 or a leg of zero length
/// stays as it is. An open polyline keeps its end points; a closed one repeats its new first point
/// at the end. Finally runs of exactly equal consecutive points shrink to one. Polylines of fewer
/// than two points are left as they are. `distance` should be finite.
void roundCorners(FloatPolyline &polyline, float distance);
/// roundCorners on every polyline.
void roundPolylineCorners(std::vector<FloatPolyline> &polylines, float distance);

} // namespace classification
