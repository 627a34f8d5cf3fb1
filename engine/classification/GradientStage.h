#pragma once

#include "engine/classification/GradientBlocks.h"
#include "engine/classification/GradientUpdater.h"

namespace classification {

/// The segmentation's gradient stage: turns the cost pairs of every 2 x 2 block into the first
/// two bytes of the gradient image.
///
/// The gradient image covers the image domain grown by kMargin pixels on every side, three bytes
/// per pixel: component 0 the peak term, 1 the valley term, 2 the edge width in pixels (written by
/// EdgeWidthStage). The costs are scaled so that the lowest valley cost maps to byte 0 and the
/// highest peak cost to byte 255; the peak term then takes the maximum over the 2 x 2 window that
/// ends at each pixel, the valley term the minimum, and the pixels those windows do not reach
/// (the domain's first row and column and the margin) repeat the nearest filtered pixel.
///
/// Threads: run() is called from one thread and runs the cost computation on a worker pool with
/// one thread per processor (platform::ProcessorCount); it joins the workers before it returns or
/// throws. scaleCosts() and filterWindow() likewise split their work into bands of rows or
/// columns on such a pool. The bytes do not depend on the number of workers. The other functions
/// run on the calling thread.
class GradientStage
{
public:
    using Updater = GradientUpdater<6, 0>;

    static constexpr int kMargin = 2;
    static constexpr int kPeakTerm = 0;
    static constexpr int kValleyTerm = 1;
    static constexpr int kEdgeWidth = 2;

    /// Makes `image` cover `domain` grown by kMargin (reallocated only when its extent differs;
    /// new pixels are undefined), `view` its pixels over `domain` and `edgeWidth` the byte view of
    /// the view's component 2, both sharing the image's pixels and keeping its indices. An empty
    /// domain leaves both views empty. Throws std::invalid_argument when the grown domain leaves
    /// the int index range.
    static void prepare(const tessel::utility::Rect &domain, tessel::utility::Pixel3Array &image,
                        tessel::utility::Pixel3Array &view, tessel::utility::ByteArray &edgeWidth);

    /// Writes components 0 and 1 of every pixel of `image` (prepared for `domain`) and returns
    /// the byte scale, the factor from costs to bytes (finite, 1 when all costs are equal). A
    /// domain of fewer than two rows or columns makes the whole image (0, 0, 0) with scale 1.
    /// Reports on `scope` from 0.1 (before the workers start) through `blocks` (0.1 to 0.6) to 0.9.
    /// Throws std::logic_error for unusable inputs (GradientUpdater::checkInputs), NyExCancel
    /// from the sink, or the pool's failure message; the image is then partly written.
    static float run(const Updater::Inputs &inputs, const tessel::utility::Rect &domain,
                     GradientBlocks &blocks, tessel::utility::Pixel3Array &image,
                     tessel::utility::ProgressScope scope);

    /// Writes (cost - lowest valley cost) * scale + 0.005, clamped to 0 .. 255 and truncated, into
    /// components 0 and 1 of `image` at every entry of `costs`, and returns the scale
    /// 255.99 / (highest peak cost - lowest valley cost), or 1 when that span is not positive.
    /// Costs that are not finite take no part in the span.
    static float scaleCosts(const Updater::CostPairArray &costs,
                            tessel::utility::Pixel3Array &image);

    /// Components 0 and 1 of `domain`'s last row and last column (which no cost entry covers)
    /// become those of the adjoining row and column. Needs at least two rows and two columns.
    static void fillUnwrittenEdge(tessel::utility::Pixel3Array &image,
                                  const tessel::utility::Rect &domain);

    enum class Window { Maximum, Minimum };

    /// Component `component` of every pixel of `domain` but its first row and first column
    /// becomes the maximum or minimum of that component over the 2 x 2 window (y - 1 .. y,
    /// x - 1 .. x), read before any of them was replaced. The first row and column keep partly
    /// filtered values, to be replaced by replicateBorder().
    static void filterWindow(tessel::utility::Pixel3Array &image,
                             const tessel::utility::Rect &domain, int component, Window window);

    /// Components firstComponent .. firstComponent + count - 1 of every pixel of `image` outside
    /// `source` (a non-empty rectangle inside the image) become those of the pixel of `source`
    /// whose row and column are theirs clamped into it.
    static void replicateBorder(tessel::utility::Pixel3Array &image,
                                const tessel::utility::Rect &source, int firstComponent, int count);
};

} // namespace classification
