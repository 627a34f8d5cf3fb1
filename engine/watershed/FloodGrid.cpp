/*
 * Lets the floods address one level image and one label image by a single int offset per pixel.
 * The constructor checks that both share domain and layout, then caches strides and base pointers;
 * elementAt and positionOf convert between offsets and positions.
 */
#include "engine/watershed/FloodGrid.h"

#include <climits>
#include <cstdint>
#include <stdexcept>

using tessel::utility::Index2;
using tessel::utility::IntArray;
using tessel::utility::Pixel3Array;

namespace classification {

namespace {

void require(bool condition, const char *message)
{
    if (!condition)
        throw std::invalid_argument(message);
}

} // namespace

FloodGrid::FloodGrid(const Pixel3Array &levels, IntArray labels)
    : levels_(levels), labels_(labels), origin_(labels.lbound())
{
    require(levels.lbound(0) == labels.lbound(0) && levels.lbound(1) == labels.lbound(1)
                && levels.extent(0) == labels.extent(0) && levels.extent(1) == labels.extent(1),
            "flood grid: the level and label images must cover the same domain");
    require(levels.stride(0) == labels.stride(0) && levels.stride(1) == labels.stride(1),
            "flood grid: the level and label images must have the same strides");

    rows_ = labels.extent(0);
    columns_ = labels.extent(1);
    if (empty())
        return;

    const std::int64_t rowStride = labels.stride(0);
    const std::int64_t columnStride = labels.stride(1);
    // Rows must not overlap: the row stride has to exceed the last column's offset within a row.
    require(columnStride >= 1 && (rows_ == 1 || rowStride > (columns_ - 1) * columnStride),
            "flood grid: the images must be stored row by row without overlap");
    const std::int64_t lastElement = (rows_ - 1) * rowStride + (columns_ - 1) * columnStride;
    // The row stride is checked only when there is more than one row, since it is used only then.
    require((rows_ == 1 || rowStride <= INT_MAX) && lastElement <= INT_MAX,
            "flood grid: the images are too large for the flood's element offsets");

    // With a single row, the row stride becomes one past the last offset, so positionOf yields row
    // 0 for every element: five columns of stride 1 give 5.
    rowStride_ = rows_ == 1 ? static_cast<int>(lastElement + 1) : static_cast<int>(rowStride);
    columnStride_ = static_cast<int>(columnStride);
    levelBase_ = levels_.data();
    labelBase_ = labels_.data();
}

bool FloodGrid::contains(const Index2 &p) const
{
    return p(0) >= origin_(0) && p(0) - origin_(0) < rows_ && p(1) >= origin_(1)
        && p(1) - origin_(1) < columns_;
}

bool FloodGrid::isInterior(const Index2 &p) const
{
    return p(0) > origin_(0) && p(0) - origin_(0) < rows_ - 1 && p(1) > origin_(1)
        && p(1) - origin_(1) < columns_ - 1;
}

// Example: row stride 10, column stride 1, element 23 gives row 2, column 3 from the origin.
Index2 FloodGrid::positionOf(int element) const
{
    const int r = element / rowStride_;
    const int c = (element - r * rowStride_) / columnStride_;
    return Index2(origin_(0) + r, origin_(1) + c);
}

} // namespace classification
