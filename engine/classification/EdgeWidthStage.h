#pragma once

#include "engine/classification/GradientUpdater.h"

namespace classification {

/// The segmentation's edge-width stage: the local width in pixels of an edge, written as
/// component 2 of the gradient image.
///
/// Each cell estimates the width from the distance between the dominant peaks around the most
/// salient valley of each of its channel histograms: with D the sum of the squared peak distances
/// (in values) and S the sum of the inverse squared valley counts, the cell value is sqrt(D / S),
/// clamped to bounds derived from the in-focus edge width. The cell values are interpolated
/// bilinearly to every pixel and rescaled to units of 1/kUnitsPerPixel pixel; a chamfer
/// relaxation then keeps the width from growing by more than kStraightStep units per pixel step
/// (kDiagonalStep diagonally), i.e. about 0.48 pixel of width per pixel of distance.
///
/// Threads: called from one thread. run() splits the cell values, the interpolation and the final
/// bytes into bands of rows on a worker pool (one thread per processor) and joins it before it
/// goes on; the relaxation, whose rows depend on each other, runs on the calling thread. The bytes
/// do not depend on the number of workers.
class EdgeWidthStage
{
public:
    using Seg = Segmentation<6, 0>;
    using HillLists = GradientUpdater<6, 0>::HillLists;

    static constexpr double kUnitsPerPixel = 145.54;
    static constexpr int kStraightStep = 70;
    static constexpr int kDiagonalStep = 99;

    /// The bounds of one analysis, from w = (2 * overlap + 1) * resolution, the width in pixels
    /// of the region a cell histogram describes, and e = inFocusEdgeWidth.
    struct Bounds
    {
        double regionWidth; ///< w
        double lower; ///< e * w * 1024, but never above upper
        double upper; ///< min(255 * 1024 * w, 4096 * e * w)
        double divisor; ///< ceil(w * 1024 / 145.54), from cell values to 1/145.54 pixel
    };

    /// Throws std::invalid_argument unless inFocusEdgeWidth >= 0, overlap >= 0 and
    /// resolution >= 1.
    static Bounds bounds(int inFocusEdgeWidth, int overlap, int resolution);

    /// The value of one cell: `upper` when none of its histograms has a best valley with a
    /// non-zero peak distance, else sqrt(D / S) clamped to [lower, upper]. An empty best valley
    /// makes S infinite and so gives `lower`. The cell's best valleys must be hills of `hills`.
    static double cellValue(const Seg::CellHistograms &cell, const HillLists &hills,
                            const Bounds &bounds);

    /// The chamfer relaxation of `map`, whose outermost ring is fixed: a forward pass (top to
    /// bottom, left to right) and a backward pass lower every inner value to its neighbours' plus
    /// kStraightStep or kDiagonalStep. Reports on `forward` and `backward` after each row whose
    /// index is a multiple of 512.
    static void relax(tessel::utility::IntArray &map, tessel::utility::ProgressScope forward,
                      tessel::utility::ProgressScope backward);

    /// Writes component 2 of every pixel of `image` (prepared by GradientStage::prepare for
    /// `domain`): the edge width in pixels, 0 .. 255, over the domain, repeated from the nearest
    /// domain pixel in the margin (0 everywhere for an empty domain). Throws std::invalid_argument
    /// for unusable parameters, std::logic_error when the hill lists do not match the cell
    /// histograms, and NyExCancel from the sink.
    static void run(const Seg::CellHistogramArray &cells, const HillLists &hills,
                    const Seg::Parameters &parameters, const tessel::utility::Rect &domain,
                    tessel::utility::Pixel3Array &image, tessel::utility::ProgressScope scope);
};

} // namespace classification
