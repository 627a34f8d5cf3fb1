/*
 * Builds every result from its four edges through fromEdges, so width and height are always the
 * difference of transformed edges. The copying variants copy the value and run the in-place
 * operation on the copy.
 */
#include "model/ImageRectF.h"

#include "model/Rounding.h"

#include <cmath>

namespace {

/// The rectangle whose edges are the given left, top, right and bottom.
ImageRectF fromEdges(double left, double top, double right, double bottom)
{
    return ImageRectF(left, top, right - left, bottom - top);
}

} // namespace

bool ImageRectF::isNone() const
{
    // Only the exact value (-1, -1, 0, 0) counts; an empty rectangle at any other corner is not
    // none.
    return *this == ImageRectF();
}

// Example: (0.5, 1.2, 2.0, 3.0) has right 2.5 and bottom 4.2. Flooring and ceiling give edges 0,
// 1, 3 and 5, so the result is (0, 1, 3, 4).
void ImageRectF::alignToPixels()
{
    *this = fromEdges(std::floor(x), std::floor(y), std::ceil(x + width), std::ceil(y + height));
}

ImageRectF ImageRectF::alignedToPixels() const
{
    ImageRectF copy = *this;
    copy.alignToPixels();
    return copy;
}

void ImageRectF::adjust(double margin)
{
    *this = fromEdges(x - margin, y - margin, x + width + margin, y + height + margin);
}

ImageRectF ImageRectF::adjusted(double margin) const
{
    ImageRectF copy = *this;
    copy.adjust(margin);
    return copy;
}

ImageRectF ImageRectF::scaled(double factor) const
{
    return fromEdges(factor * x, factor * y, factor * (x + width), factor * (y + height));
}

ImageRectF ImageRectF::scaledDown(double factor) const
{
    return scaled(1.0 / factor);
}

ImageRect ImageRectF::toRect() const
{
    // Width and height are rounded apart from x and y, so the rounded right edge can differ from
    // round(x + width).
    return ImageRect {roundHalfUp(x), roundHalfUp(y), roundHalfUp(width), roundHalfUp(height)};
}

ImageRectF ImageRectF::workspaceToImage(const ImageRectF &rect, int resolution)
{
    // The int resolution becomes a double factor; at resolution 2, (1, 1, 3, 3) becomes (2, 2, 6,
    // 6).
    return rect.scaled(resolution);
}

ImageRectF ImageRectF::imageToWorkspace(const ImageRectF &rect, int resolution)
{
    return rect.scaledDown(resolution);
}
