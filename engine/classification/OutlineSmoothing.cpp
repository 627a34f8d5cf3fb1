/*
 * Implements the outline geometry. Seven smoothing variants turn traced corner lists into float
 * polylines. Thinning removes points that lie close to chords, and corner rounding replaces each
 * vertex by two points on its legs. Smoothing appends new polylines, while thinning and rounding
 * rewrite each polyline in place. All three treat a polyline as closed when its first and last
 * points are equal, and close such a result by repeating its first point.
 */
#include "engine/classification/OutlineSmoothing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>

namespace classification {

namespace {

constexpr int noLabel = -1;
// g is 1 + the cosine of the turn and is 0 when the path reverses; the limit keeps sqrt(g / 2) in
// roundVertex away from zero.
constexpr float straightBackLimit = 1e-6f; // below this g a vertex counts as turning straight back
// Each leg is shared by two vertices; since each takes at most a quarter from its own end, their
// inserted points on one leg stay in order.
constexpr float legShare = 0.25f; // rounding moves at most a quarter of a leg

/// Two integer weights of the end corners of one segment.
struct SegmentWeights
{
    int first;
    int second;
};

/// The float point (sum of weight * corner) * multiplier, summed in 64 bits.
struct WeightedSum
{
    // 64-bit sums keep weight times coordinate from overflowing int before the conversion to
    // float.
    std::int64_t row = 0;
    std::int64_t col = 0;

    WeightedSum &add(const Corner &corner, int weight)
    {
        row += std::int64_t(weight) * corner.row;
        col += std::int64_t(weight) * corner.col;
        return *this;
    }
    FloatPoint times(float multiplier) const
    {
        // FloatPoint is built row first. Example: the variant-1 midpoint of (2, 3) and (4, 7) sums
        // to (6, 10), and times 0.5 gives (3, 5).
        return FloatPoint {float(row) * multiplier, float(col) * multiplier};
    }
};

FloatPoint toFloat(const Corner &corner)
{
    return FloatPoint {float(corner.row), float(corner.col)};
}

bool isClosed(const std::vector<Corner> &corners)
{
    // At least two entries are required so that a single corner is not taken for a loop.
    return corners.size() >= 2 && corners.front() == corners.back();
}

bool isClosed(const FloatPolyline &polyline)
{
    return polyline.size() >= 2 && polyline.front() == polyline.back();
}

void copyCorners(const std::vector<Corner> &corners, std::size_t count, FloatPolyline &out)
{
    for (std::size_t k = 0; k < count; ++k)
        out.push_back(toFloat(corners[k]));
}

/// Variants 1 to 3: points along every segment.
void smoothBySegments(const std::vector<Corner> &corners,
                      std::initializer_list<SegmentWeights> rule, float multiplier,
                      FloatPolyline &out)
{
    const std::size_t n = corners.size();
    const bool closed = isClosed(corners);
    // An open list keeps its true end points; a closed one gets only segment points, starting with
    // those of segment 0.
    if (!closed)
        out.push_back(toFloat(corners.front()));
    for (std::size_t k = 0; k + 1 < n; ++k) {
        // Example for variant 2 on the segment (0, 0) to (3, 0): weights {2, 1} give (3, 0) / 3 =
        // (1, 0), and {1, 2} give (2, 0).
        for (const SegmentWeights &weights : rule) {
            out.push_back(WeightedSum()
                              .add(corners[k], weights.first)
                              .add(corners[k + 1], weights.second)
                              .times(multiplier));
        }
    }
    if (closed)
        out.push_back(out.front());
    else
        out.push_back(toFloat(corners.back()));
}

/// Variants 4 to 6: every interior corner weighted against its two neighbours.
void smoothByCorners(const std::vector<Corner> &corners, int centreWeight, float multiplier,
                     FloatPolyline &out)
{
    const std::size_t n = corners.size();
    const bool closed = isClosed(corners);
    if (!closed)
        out.push_back(toFloat(corners.front()));
    // Only corners with two neighbours are averaged; in an open list p0 and p(n-1) stay fixed.
    for (std::size_t k = 1; k + 1 < n; ++k) {
        out.push_back(WeightedSum()
                          .add(corners[k - 1], 1)
                          .add(corners[k], centreWeight)
                          .add(corners[k + 1], 1)
                          .times(multiplier));
    }
    if (closed) {
        // Because p(n-1) repeats p0, the closing corner's neighbours are p1 and p(n-2).
        out.push_back(WeightedSum()
                          .add(corners[1], 1)
                          .add(corners[n - 2], 1)
                          .add(corners[0], centreWeight)
                          .times(multiplier));
        out.push_back(out.front());
    } else {
        out.push_back(toFloat(corners.back()));
    }
}

/// Variant 7: the corners themselves.
void smoothByCopying(const std::vector<Corner> &corners, FloatPolyline &out)
{
    if (isClosed(corners)) {
        // The repeated last corner is skipped and the copied first point appended instead, so each
        // corner appears once plus the closing repeat.
        copyCorners(corners, corners.size() - 1, out);
        out.push_back(out.front());
    } else {
        copyCorners(corners, corners.size(), out);
    }
}

/// Appends one polyline per record between two regions, made from its corners by `smooth`.
template<class Smooth>
void smoothEach(const std::vector<ContourRecord> &records, std::vector<FloatPolyline> &polylines,
                Smooth smooth)
{
    for (const ContourRecord &record : records) {
        // A -1 label marks the outside of the domain, so boundaries touching it give no polyline.
        if (record.label1 == noLabel || record.label2 == noLabel)
            continue;
        polylines.emplace_back();
        FloatPolyline &out = polylines.back();
        // Lists of 0 or 1 corners are copied as they are, because the smoothers read front(),
        // back() and neighbouring corners.
        if (record.corners.size() < 2)
            copyCorners(record.corners, record.corners.size(), out);
        else
            smooth(record.corners, out);
    }
}

// --- thinning -------------------------------------------------------------------------------

/// Index of the point strictly between a and b farthest from the chord a-b and farther than
/// `tolerance` from it (the first of equal maxima), or b when there is none.
std::size_t farthestBeyondTolerance(const FloatPolyline &line, std::size_t a, std::size_t b,
                                    float tolerance)
{
    // Comparing against chord length times tolerance avoids a division. With a zero chord, best is
    // 0 and every cross is 0, so no point qualifies. With tolerance 0, exactly collinear points
    // are still dropped, since cross must exceed best.
    const float chordRow = line[b].row - line[a].row;
    const float chordCol = line[b].col - line[a].col;
    // |(r - a) x (b - a)| is the distance from the chord's line times the chord's length.
    float best = std::sqrt(chordRow * chordRow + chordCol * chordCol) * tolerance;
    std::size_t farthest = b;
    for (std::size_t r = a + 1; r < b; ++r) {
        const float cross = std::fabs((line[r].row - line[a].row) * chordCol
                                      - (line[r].col - line[a].col) * chordRow);
        // Strict > keeps the earliest of equal maxima.
        if (cross > best) {
            best = cross;
            farthest = r;
        }
    }
    return farthest;
}

/// Thins the run first .. last, writing the kept points (without `last`) from position `written`
/// on. Writing never overtakes the points still to be read: every write goes to a position at or
/// before the current run start.
void thinRun(FloatPolyline &line, std::size_t first, std::size_t last, float tolerance,
             std::size_t &written, std::vector<std::size_t> &ends)
{
    // ends is a stack of pending run ends, reused across both runs of a closed polyline; a is the
    // last kept point.
    ends.assign(1, last);
    std::size_t a = first;
    while (!ends.empty()) {
        const std::size_t b = ends.back();
        const std::size_t q = farthestBeyondTolerance(line, a, b, tolerance);
        // Nothing between a and b is far enough, so a is kept and b becomes the anchor. Example on
        // P0 .. P4 where only P2 is off the chord: ends grows to [4, 2], then P0 and P2 are
        // written and both ends popped, and the caller adds P4.
        if (q == b) {
            line[written++] = line[a];
            a = b;
            ends.pop_back();
        } else {
            ends.push_back(q);
        }
    }
}

/// The first point among P1 .. P(m-2) farthest from P0.
std::size_t closedSplitPoint(const FloatPolyline &line)
{
    // Squared distances give the same maximum, so no sqrt is taken.
    const auto squaredDistance = [&line](std::size_t k) {
        const float dRow = line[k].row - line[0].row;
        const float dCol = line[k].col - line[0].col;
        return dRow * dRow + dCol * dCol;
    };
    std::size_t split = 1;
    float best = squaredDistance(1);
    // The bound excludes P(m-1), which equals P0 in a closed polyline.
    for (std::size_t k = 2; k + 1 < line.size(); ++k) {
        const float d = squaredDistance(k);
        if (d > best) {
            best = d;
            split = k;
        }
    }
    return split;
}

// --- corner rounding ------------------------------------------------------------------------

float length(float row, float col)
{
    return std::sqrt(row * row + col * col);
}

/// Writes vertex V, with previous point A and next point B, as two points on its legs.
void roundVertex(const FloatPoint &a, const FloatPoint &v, const FloatPoint &b, float distance,
                 FloatPolyline &out)
{
    // u runs from V towards A and w from B towards V, so on a straight run they point the same way
    // and the cosine is 1.
    const float uRow = a.row - v.row;
    const float uCol = a.col - v.col;
    const float wRow = v.row - b.row;
    const float wCol = v.col - b.col;
    const float uLength = length(uRow, uCol);
    const float wLength = length(wRow, wCol);
    // A zero-length leg has no direction, so V is kept as it is.
    if (uLength == 0.0f || wLength == 0.0f) {
        out.push_back(v);
        return;
    }
    const float g = 1.0f + (uRow * wRow + uCol * wCol) / (uLength * wLength);
    if (g < straightBackLimit) {
        out.push_back(v);
        return;
    }
    // Example: a right angle gives g = 1 and r = distance * sqrt(2). With distance 1 and legs of
    // 10, each new point lies about 1.41 from V, under the quarter-leg cap of 2.5.
    const float r = distance / std::sqrt(g / 2.0f);
    // Dividing by the leg length turns the capped distance into a fraction of u; the second point
    // subtracts w because w points towards V.
    const float towardsA = std::min(r, uLength * legShare) / uLength;
    const float towardsB = std::min(r, wLength * legShare) / wLength;
    out.push_back(FloatPoint {v.row + towardsA * uRow, v.col + towardsA * uCol});
    out.push_back(FloatPoint {v.row - towardsB * wRow, v.col - towardsB * wCol});
}

} // namespace

void smoothContours1(const std::vector<ContourRecord> &records,
                     std::vector<FloatPolyline> &polylines)
{
    smoothEach(records, polylines, [](const std::vector<Corner> &corners, FloatPolyline &out) {
        smoothBySegments(corners, {{1, 1}}, 0.5f, out);
    });
}

void smoothContours2(const std::vector<ContourRecord> &records,
                     std::vector<FloatPolyline> &polylines)
{
    smoothEach(records, polylines, [](const std::vector<Corner> &corners, FloatPolyline &out) {
        smoothBySegments(corners, {{2, 1}, {1, 2}}, 1.0f / 3.0f, out);
    });
}

void smoothContours3(const std::vector<ContourRecord> &records,
                     std::vector<FloatPolyline> &polylines)
{
    smoothEach(records, polylines, [](const std::vector<Corner> &corners, FloatPolyline &out) {
        smoothBySegments(corners, {{3, 1}, {1, 3}}, 0.25f, out);
    });
}

void smoothContours4(const std::vector<ContourRecord> &records,
                     std::vector<FloatPolyline> &polylines)
{
    smoothEach(records, polylines, [](const std::vector<Corner> &corners, FloatPolyline &out) {
        smoothByCorners(corners, 2, 0.25f, out);
    });
}

void smoothContours5(const std::vector<ContourRecord> &records,
                     std::vector<FloatPolyline> &polylines)
{
    smoothEach(records, polylines, [](const std::vector<Corner> &corners, FloatPolyline &out) {
        smoothByCorners(corners, 3, 0.2f, out);
    });
}

void smoothContours6(const std::vector<ContourRecord> &records,
                     std::vector<FloatPolyline> &polylines)
{
    smoothEach(records, polylines, [](const std::vector<Corner> &corners, FloatPolyline &out) {
        smoothByCorners(corners, 4, 1.0f / 6.0f, out);
    });
}

void smoothContours7(const std::vector<ContourRecord> &records,
                     std::vector<FloatPolyline> &polylines)
{
    smoothEach(records, polylines, [](const std::vector<Corner> &corners, FloatPolyline &out) {
        smoothByCopying(corners, out);
    });
}

void smoothContours(int midPoints, const std::vector<ContourRecord> &records,
                    std::vector<FloatPolyline> &polylines)
{
    using Variant = void (*)(const std::vector<ContourRecord> &, std::vector<FloatPolyline> &);
    static constexpr Variant variants[] = {smoothContours1, smoothContours2, smoothContours3,
                                           smoothContours4, smoothContours5, smoothContours6};
    constexpr int variantCount = int(std::size(variants));
    // The range check keeps negative or large values from indexing past the table.
    if (midPoints >= 0 && midPoints < variantCount)
        variants[midPoints](records, polylines);
    else
        smoothContours7(records, polylines);
}

void thinPolyline(FloatPolyline &polyline, float tolerance)
{
    const std::size_t m = polyline.size();
    const bool closed = isClosed(polyline);
    // A closed polyline of two points is one point repeated, and closedSplitPoint needs at least
    // three points.
    if (m < 2 || (closed && m < 3))
        return;
    std::vector<std::size_t> ends;
    std::size_t written = 0;
    if (closed) {
        const std::size_t split = closedSplitPoint(polyline);
        // The split point ends the first run and starts the second, so it is written once, by the
        // second run.
        thinRun(polyline, 0, split, tolerance, written, ends);
        thinRun(polyline, split, m - 1, tolerance, written, ends);
    } else {
        thinRun(polyline, 0, m - 1, tolerance, written, ends);
    }
    // thinRun never writes its run's last point, so P(m-1) is added here; for a closed polyline it
    // equals P0, which keeps the result closed.
    polyline[written++] = polyline[m - 1];
    polyline.resize(written);
}

void thinPolylines(std::vector<FloatPolyline> &polylines, float tolerance)
{
    for (FloatPolyline &polyline : polylines)
        thinPolyline(polyline, tolerance);
}

void roundCorners(FloatPolyline &polyline, float distance)
{
    const std::size_t m = polyline.size();
    if (m < 2)
        return;
    FloatPolyline rounded;
    // Each vertex adds at most two points, plus the kept ends or the closing repeat, so at most 2m
    // - 1 points.
    rounded.reserve(2 * m);
    const bool closed = isClosed(polyline);
    if (!closed)
        rounded.push_back(polyline.front());
    for (std::size_t k = 1; k + 1 < m; ++k)
        roundVertex(polyline[k - 1], polyline[k], polyline[k + 1], distance, rounded);
    if (closed) {
        // The closing vertex is rounded last, so a closed result starts at P1's first new point
        // rather than near P0.
        roundVertex(polyline[m - 2], polyline[0], polyline[1], distance, rounded);
        rounded.push_back(rounded.front());
    } else {
        rounded.push_back(polyline.back());
    }
    // Drops exactly equal consecutive points, as when a kept vertex equals its neighbour.
    rounded.erase(std::unique(rounded.begin(), rounded.end()), rounded.end());
    polyline.swap(rounded);
}

void roundPolylineCorners(std::vector<FloatPolyline> &polylines, float distance)
{
    for (FloatPolyline &polyline : polylines)
        roundCorners(polyline, distance);
}

} // namespace classification
