#include "engine/classification/WatershedLabels.h"

#include "engine/classification/RegionRenumbering.h"
#include "engine/watershed/Watershed.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace classification {

using tessel::utility::Index2;
using tessel::utility::IntArray;
using tessel::utility::Pixel3Array;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

namespace {

/// The label of an image pixel that the flood has still to reach.
constexpr int kUnflooded = -1;
/// One bucket per gradient byte: no priority exceeds the seed level of its path.
constexpr int kBucketCount = 256;

/// `domain` grown by `margin` pixels on every side. Throws std::invalid_argument unless the
/// domain has zero or more rows and columns and the grown bounds fit an int.
Rect grownDomain(const Rect &domain, int margin)
{
    Index2 lower;
    Index2 upper;
    for (int d = 0; d < 2; ++d) {
        const std::int64_t lo = std::int64_t(domain.lbound(d)) - margin;
        const std::int64_t hi = std::int64_t(domain.ubound(d)) + margin;
        if (hi - lo + 1 < 2 * std::int64_t(margin) || lo < INT_MIN || hi > INT_MAX)
            throw std::invalid_argument(
                "watershed labels: the image domain is not a rectangle of pixels");
        lower(d) = int(lo);
        upper(d) = int(hi);
    }
    return Rect(lower, upper);
}

/// The flood pairs label and gradient pixels by element offset, so the gradient must be laid out
/// exactly as a label array allocated over the same domain: packed rows, ascending.
void requireGradientOver(const Pixel3Array &gradient, const Rect &grown)
{
    const bool sameDomain = gradient.lbound(0) == grown.lbound(0)
        && gradient.lbound(1) == grown.lbound(1) && gradient.ubound(0) == grown.ubound(0)
        && gradient.ubound(1) == grown.ubound(1);
    if (!sameDomain)
        throw std::invalid_argument(
            "watershed labels: the gradient image must cover the image domain grown by two pixels");
    if (gradient.stride(1) != 1 || gradient.stride(0) != gradient.extent(1))
        throw std::invalid_argument("watershed labels: the gradient image must be stored row by "
                                    "row without gaps");
}

/// A label array over `grown` with every image pixel still to be flooded. The frame outside the
/// image is written by the caller, with the label the flood's label source hands out first.
IntArray unfloodedLabels(const Rect &grown)
{
    IntArray labels(grown.lbound(), tessel::utility::plusOneExpr(grown));
    labels = kUnflooded;
    return labels;
}

} // namespace

int WatershedLabels::levelOffset(float imageTol, float byteScale)
{
    if (!(byteScale > 0.0f) || !std::isfinite(byteScale))
        throw std::invalid_argument("watershed labels: the byte scale must be positive and finite");
    const float offset = std::log(imageTol) * byteScale;
    // Clamped in floating point: the conversion of a NaN or out-of-range float is undefined.
    if (!(offset > 0.0f))
        return 0;
    if (offset >= float(kMaxLevelOffset))
        return kMaxLevelOffset;
    return static_cast<int>(offset);
}

WatershedLabels WatershedLabels::flood(const Pixel3Array &gradient, const Rect &domain,
                                       float imageTol, float byteScale, ProgressScope scope)
{
    if (!(imageTol > kLowestFloodingTolerance))
        return WatershedLabels();

    // 1. Check everything the flood relies on before any work.
    const Rect labelDomain = grownDomain(domain, kGradientMargin);
    requireGradientOver(gradient, labelDomain);
    const int offset = levelOffset(imageTol, byteScale);

    // 2. The flood covers the image and the one-pixel ring around it; the ring pixels are its
    //    barrier, and every neighbour of an image pixel lies in that region.
    const Rect floodDomain = grownDomain(domain, 1);
    IntArray labels = unfloodedLabels(labelDomain);
    Watershed::BucketFloodState state(tessel::utility::viewKeepingIndices(gradient, floodDomain),
                                      tessel::utility::viewKeepingIndices(labels, floodDomain),
                                      offset, kBucketCount);

    // 3. The ring takes the first label of the flood's label source (0), so that the flood counts
    //    it and the regions are numbered from 1.
    const int ringLabel = state.labelTable().newLabel();
    fillOutsideDomain(labels, domain, ringLabel);

    // 4. Flood the image pixels; seeds are exactly the pixels still unflooded.
    Watershed::floodBuckets(state,
                            ProgressScope(scope.sink(), scope.at(scope.current()), scope.hi()));

    WatershedLabels result;
    result.labels.reference(labels);
    result.labelCount = state.labelTable().next;
    return result;
}

} // namespace classification
