#pragma once

// Rectangles and array views shared by the whole engine.
//
// Every engine image is a two-dimensional Blitz++ array indexed (row, column) = (y, x). A rectangle
// is a blitz::RectDomain<2> with inclusive lower and upper corners; it is empty when some lower
// component exceeds the upper one. A view keeps indices: its base is the rectangle's lower corner,
// so element (r, c) of the view is element (r, c) of the whole array.

#include <blitz/array.h>

#include <climits>

namespace tessel::utility {

template<class T, int N>
using Vec = blitz::TinyVector<T, N>;

using Index2 = blitz::TinyVector<int, 2>;
using Rect = blitz::RectDomain<2>;

using Pixel6 = Vec<unsigned char, 6>; ///< the six feature channels of one pixel
using Pixel3 = Vec<unsigned char, 3>; ///< the three gradient components of one pixel
using Rgba8 = Vec<unsigned char, 4>;  ///< one 8-bit working-image pixel, bytes in memory order

using ByteArray = blitz::Array<unsigned char, 2>;
using IntArray = blitz::Array<int, 2>;
using Pixel6Array = blitz::Array<Pixel6, 2>;
using Pixel3Array = blitz::Array<Pixel3, 2>;
using RgbaArray = blitz::Array<Rgba8, 2>;

/// The empty rectangle: lower (INT_MAX, INT_MAX), upper (INT_MIN, INT_MIN).
inline Rect emptyRect()
{
    return Rect(Index2(INT_MAX, INT_MAX), Index2(INT_MIN, INT_MIN));
}

inline bool isEmpty(const Rect &r)
{
    return r.lbound(0) > r.ubound(0) || r.lbound(1) > r.ubound(1);
}

/// Rows and columns covered: upper - lower + 1 (meaningless for empty rectangles).
inline Index2 plusOneExpr(const Rect &r)
{
    return r.ubound() - r.lbound() + 1;
}

/// Rectangle with corners a and b, each component pair ordered so that lower <= upper.
inline Rect rectFromCorners(const Index2 &a, const Index2 &b)
{
    return Rect(Index2(std::min(a(0), b(0)), std::min(a(1), b(1))),
                Index2(std::max(a(0), b(0)), std::max(a(1), b(1))));
}

/// r becomes its intersection with other; true when the result is not empty.
inline bool intersectWith(Rect &r, const Rect &other)
{
    for (int d = 0; d < 2; ++d) {
        r.lbound(d) = std::max(r.lbound(d), other.lbound(d));
        r.ubound(d) = std::min(r.ubound(d), other.ubound(d));
    }
    return !isEmpty(r);
}

/// r becomes the bounding rectangle of itself and other (an empty operand contributes nothing).
inline void uniteWith(Rect &r, const Rect &other)
{
    if (isEmpty(other))
        return;
    if (isEmpty(r)) {
        r = other;
        return;
    }
    for (int d = 0; d < 2; ++d) {
        r.lbound(d) = std::min(r.lbound(d), other.lbound(d));
        r.ubound(d) = std::max(r.ubound(d), other.ubound(d));
    }
}

/// Grows r to include point p (an empty r becomes the point itself).
inline void includePoint(Rect &r, const Index2 &p)
{
    if (isEmpty(r)) {
        r = Rect(p, p);
        return;
    }
    for (int d = 0; d < 2; ++d) {
        r.lbound(d) = std::min(r.lbound(d), p(d));
        r.ubound(d) = std::max(r.ubound(d), p(d));
    }
}

/// d grown by frame f: lower = d.lower + f.lower - f.upper, upper = d.upper + f.upper - f.lower.
inline Rect rebaseDomain(const Rect &f, const Rect &d)
{
    return Rect(d.lbound() + f.lbound() - f.ubound(), d.ubound() + f.ubound() - f.lbound());
}

/// View of `array` over `r` (inside the array's domain), sharing storage and keeping indices.
/// A Blitz subarray starts at the parent's base, so the view is re-based to r's lower corner.
template<class T>
blitz::Array<T, 2> subarrayKeepingIndices(blitz::Array<T, 2> &array, const Rect &r)
{
    blitz::Array<T, 2> view = array(r);
    view.reindexSelf(r.lbound());
    return view;
}

/// The same view, taking a shared copy of the array first.
template<class T>
blitz::Array<T, 2> viewKeepingIndices(blitz::Array<T, 2> array, const Rect &r)
{
    return subarrayKeepingIndices(array, r);
}

/// Reallocates `array` when its extent differs from r's, then bases it at r's lower corner.
template<class T>
void resizeTo(blitz::Array<T, 2> &array, const Rect &r)
{
    const Index2 extent = plusOneExpr(r);
    if (array.extent(0) != extent(0) || array.extent(1) != extent(1))
        array.resize(extent);
    array.reindexSelf(r.lbound());
}

/// One-dimensional form of resizeTo over the index range [first, last].
template<class T>
void resizeKeepingIndices(blitz::Array<T, 1> &array, int first, int last)
{
    const int extent = last - first + 1;
    if (array.extent(0) != extent)
        array.resize(extent);
    array.reindexSelf(blitz::TinyVector<int, 1>(first));
}

/// Sets every element of `array` outside r to `value` (the strips above, below, left and right).
template<class T>
void fillOutsideByValue(blitz::Array<T, 2> array, const Rect &r, const T &value)
{
    const Index2 lo = array.lbound();
    const Index2 hi = array.ubound();
    for (int row = lo(0); row <= hi(0); ++row) {
        const bool wholeRow = row < r.lbound(0) || row > r.ubound(0);
        for (int col = lo(1); col <= hi(1); ++col) {
            if (wholeRow || col < r.lbound(1) || col > r.ubound(1))
                array(row, col) = value;
        }
    }
}

/// The domain of a whole array as a rectangle.
template<class T, int N>
blitz::RectDomain<N> domainOf(const blitz::Array<T, N> &array)
{
    return blitz::RectDomain<N>(array.lbound(), array.ubound());
}

} // namespace tessel::utility
