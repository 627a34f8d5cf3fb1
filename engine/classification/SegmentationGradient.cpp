// Stages 3 and 4 of the segmentation: the gradient image and the edge-width map.

#include "engine/classification/Segmentation.h"

namespace classification {

using tessel::utility::ProgressScope;

bool Segmentation<6, 0>::updateGradient(bool changed, ProgressScope scope)
{
    // The gradient image follows the domain even when its contents stay.
    prepareGradientImage();
    if (!changed)
        return false;
    computeGradient(scope);
    return true;
}

void Segmentation<6, 0>::prepareGradientImage()
{
    // The gradient image's allocation is not written yet.
}

void Segmentation<6, 0>::computeGradient(ProgressScope scope)
{
    // The gradient computation is not written yet.
    (void)scope;
}

bool Segmentation<6, 0>::updateEdgeWidth(bool changed, ProgressScope scope)
{
    if (!changed && parameters_.inFocusEdgeWidth == cached_[kUpdateRecord].inFocusEdgeWidth)
        return false;
    computeEdgeWidth(scope);
    return true;
}

void Segmentation<6, 0>::computeEdgeWidth(ProgressScope scope)
{
    // The edge-width estimate is not written yet.
    (void)scope;
}

} // namespace classification
