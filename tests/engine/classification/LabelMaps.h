#pragma once

// Small label images for the outline tests, drawn as rows of digits, and printers for corners
// and polyline points.

#include "engine/classification/ContourRecord.h"
#include "engine/classification/FloatPolyline.h"
#include "engine/interface/ArrayUtility.h"

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace outlinetest {

using tessel::utility::Index2;
using tessel::utility::IntArray;
using tessel::utility::Rect;

/// The domain of a drawing whose top-left pixel sits at `origin`.
inline Rect drawingDomain(std::initializer_list<const char *> rows, Index2 origin = Index2(0, 0))
{
    const int height = int(rows.size());
    const int width = int(std::string(*rows.begin()).size());
    return Rect(origin, Index2(origin(0) + height - 1, origin(1) + width - 1));
}

/// A label map over the drawing's domain grown by `frame` pixels, each digit its label, the frame
/// holding `frameValue` (the tracer must not care what lies there).
inline IntArray labelMap(std::initializer_list<const char *> rows, Index2 origin = Index2(0, 0),
                         int frame = 2, int frameValue = 7)
{
    const Rect domain = drawingDomain(rows, origin);
    IntArray map;
    tessel::utility::resizeTo(map,
                              Rect(Index2(domain.lbound(0) - frame, domain.lbound(1) - frame),
                                   Index2(domain.ubound(0) + frame, domain.ubound(1) + frame)));
    map = frameValue;
    int row = origin(0);
    for (const char *line : rows) {
        for (int k = 0; line[k]; ++k)
            map(row, origin(1) + k) = line[k] - '0';
        ++row;
    }
    return map;
}

/// The corner list of a closed trace around an h x w rectangle of pixels whose top-left pixel is
/// (r0, c0): from its top-left corner down the left side, along the bottom, up the right side,
/// back along the top to the start, then the start side's lower end once more.
inline std::vector<classification::Corner> rectangleLoop(int r0, int c0, int h, int w)
{
    std::vector<classification::Corner> corners {{r0, c0}};
    for (int r = r0 + 1; r <= r0 + h; ++r)
        corners.push_back({r, c0});
    for (int c = c0 + 1; c <= c0 + w; ++c)
        corners.push_back({r0 + h, c});
    for (int r = r0 + h - 1; r >= r0; --r)
        corners.push_back({r, c0 + w});
    for (int c = c0 + w - 1; c >= c0; --c)
        corners.push_back({r0, c});
    corners.push_back({r0 + 1, c0});
    return corners;
}

} // namespace outlinetest

namespace classification {

inline void PrintTo(const Corner &corner, std::ostream *out)
{
    *out << "(" << corner.row << ", " << corner.col << ")";
}

inline void PrintTo(const FloatPoint &p, std::ostream *out)
{
    *out << "(" << p.row << ", " << p.col << ")";
}

} // namespace classification
