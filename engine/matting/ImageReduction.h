#pragma once

// Reduction of an 8-bit image by 1, 2, 4 or 8 per axis, by per-channel medians over blocks.
//
// Each target pixel (i, j) takes, channel by channel, the median of a sample set from the f x f
// source block whose top-left pixel is (f i, f j):
//   f = 2: all 4 pixels;
//   f = 4: the 12 pixels of the block without its corners;
//   f = 8: 52 pixels, the block's rows taking columns 2-5, 1-6, 0-7, 0-7, 0-7, 0-7, 1-6, 2-5.
// A set of 2m samples has the median (v[m-1] + v[m]) / 2 of its sorted values, truncated. When
// the source height (width) is not a multiple of f, the last f source rows (columns) are reduced
// into one more target row (column); that block overlaps the block before it.
//
// Views are indexed (row, column) from their lower bounds; any strides are accepted. The kernels
// run on the calling thread, keep no state and report no progress.
//
// Errors (thrown as C strings; nothing is written before they are thrown):
//   "Image too small"  - the source has fewer than f rows or columns;
//   "Target too small" - the target has fewer than ceil(height / f) rows or ceil(width / f)
//                        columns (reduceCopy: target and source extents differ).

#include "engine/matting/Colour.h"

namespace tessel::utility {

using Rgba8Image = ColourArray<unsigned char>;

/// f = 1: target := source, pixel by pixel; the two must have equal extents.
void reduceCopy(Rgba8Image target, const Rgba8Image &source);
/// f = 2: target gets ceil(rows / 2) x ceil(columns / 2) pixels.
void reduceMedian2(Rgba8Image target, const Rgba8Image &source);
/// f = 4: target gets ceil(rows / 4) x ceil(columns / 4) pixels.
void reduceMedian4(Rgba8Image target, const Rgba8Image &source);
/// f = 8: target gets ceil(rows / 8) x ceil(columns / 8) pixels.
void reduceMedian8(Rgba8Image target, const Rgba8Image &source);

} // namespace tessel::utility
