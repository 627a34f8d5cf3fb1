#pragma once

#include "engine/interface/ArrayUtility.h"
#include "engine/interface/ProgressScope.h"

namespace classification {

/// The watershed labels of an image: one region label per pixel, from the bucket flood of the
/// image's gradient image.
///
/// labels covers the image domain grown by two pixels on every side, with the gradient image's
/// indices. Every element outside the image domain holds kRingLabel (0): the one-pixel ring
/// around the image bounds the flood, and the outer ring beyond it holds the same value so that
/// no element is ever undefined. Every image pixel holds a region label 1 .. labelCount - 1, and
/// each of these labels is held by at least one pixel; labelCount counts the ring's label too,
/// so it is the number of regions plus one. An image of no pixels has labelCount 1.
///
/// Without labels (labelCount == kNoLabels), labels is an empty array.
struct WatershedLabels
{
    /// The label of every element outside the image domain.
    static constexpr int kRingLabel = 0;
    /// labelCount when there are no labels.
    static constexpr int kNoLabels = -1;
    /// An imageTol of this or less asks for no labels.
    static constexpr float kLowestFloodingTolerance = 1.0f;
    /// Largest level offset: every priority is a gradient byte, so a step bound of a byte plus
    /// this never bounds a path, and larger offsets flood alike.
    static constexpr int kMaxLevelOffset = 255;
    /// Margin of the gradient image (and of labels) around the image domain, in pixels.
    static constexpr int kGradientMargin = 2;

    tessel::utility::IntArray labels;
    int labelCount = kNoLabels;

    bool empty() const { return labelCount == kNoLabels; }

    /// Floods `gradient` into watershed labels over the image domain `domain`.
    ///
    /// `gradient` holds three bytes per pixel over `domain` grown by kGradientMargin pixels on
    /// every side, stored row by row: byte 0 is the level at which an unlabelled pixel starts a
    /// region of its own, byte 1 the level that bounds the flood through the pixel, byte 2 is not
    /// read. `imageTol` is the flooding tolerance: not greater than kLowestFloodingTolerance (or
    /// NaN) gives no labels without reading anything else; above it, every step of the flood is
    /// raised by levelOffset(imageTol, byteScale), so a larger tolerance merges more of the
    /// image into fewer regions. `byteScale` is the factor that mapped the gradient's costs to
    /// bytes.
    ///
    /// Progress goes to `scope` from its present position up to its end (the flood's own reports,
    /// every 32768 steps); a report may throw NyExCancel, which leaves at once and returns
    /// nothing. Throws std::invalid_argument, before any flooding, when `domain` is not a
    /// rectangle of zero or more pixels whose grown domain fits int indices, when `gradient` does
    /// not cover exactly the grown domain row by row, or when byteScale is not positive and
    /// finite; std::bad_alloc when memory runs out. The result shares no storage with the
    /// gradient. Runs on the calling thread; deterministic.
    static WatershedLabels flood(const tessel::utility::Pixel3Array &gradient,
                                 const tessel::utility::Rect &domain, float imageTol,
                                 float byteScale, tessel::utility::ProgressScope scope);

    /// The flood's level offset: ln(imageTol) * byteScale, both in single precision, truncated
    /// toward zero and clamped to 0 .. kMaxLevelOffset (a NaN product gives 0). Throws
    /// std::invalid_argument when byteScale is not positive and finite.
    static int levelOffset(float imageTol, float byteScale);
};

} // namespace classification
