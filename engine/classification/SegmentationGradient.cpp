// Stages 3 and 4 of the segmentation: the gradient image and the edge-width map.

#include "engine/classification/EdgeWidthStage.h"
#include "engine/classification/GradientStage.h"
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
    GradientStage::prepare(domain_, gradientImage_, gradientView_, edgeWidthMap_);
}

void Segmentation<6, 0>::computeGradient(ProgressScope scope)
{
    const GradientUpdater<6, 0>::Inputs inputs {features_, cellHistograms_, hillLists_,
                                                parameters_.resolution};
    // The byte scale changes only with a complete gradient image.
    byteScale_ = GradientStage::run(inputs, domain_, gradientWork_, gradientImage_, scope);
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
    EdgeWidthStage::run(cellHistograms_, hillLists_, parameters_, domain_, gradientImage_, scope);
}

} // namespace classification
