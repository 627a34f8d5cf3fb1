// Stage 5 of the segmentation: the watershed labels.

#include "engine/classification/Segmentation.h"
#include "engine/classification/WatershedLabels.h"

namespace classification {

using tessel::utility::ProgressScope;

bool Segmentation<6, 0>::updateLabels(bool changed, ProgressScope scope)
{
    const Parameters &last = cached_[kUpdateRecord];
    if (!changed && parameters_.imageTol == last.imageTol
        && parameters_.inFocusEdgeWidth == last.inFocusEdgeWidth)
        return false;
    floodLabels(scope);
    return true;
}

void Segmentation<6, 0>::floodLabels(ProgressScope scope)
{
    // The flood fills fresh arrays, and the labels and their count change together only once it
    // has finished: a cancel or failure keeps the previous labels, the count that describes them
    // and any reader's table sized by that count consistent.
    // The gradient stage sizes its image on every update; until a gradient image exists there is
    // nothing to flood, and the segmentation has no labels. (Built in one step: assigning a Blitz
    // array copies elements into an array of the same shape instead of sharing the new one.)
    const WatershedLabels fresh = gradientImage_.numElements() != 0
        ? WatershedLabels::flood(gradientImage_, domain_, parameters_.imageTol, byteScale_, scope)
        : WatershedLabels();

    if (fresh.empty()) {
        watershedLabels_.free();
        fineLabels_.free();
    } else {
        watershedLabels_.reference(fresh.labels);
        if (tessel::utility::isEmpty(domain_))
            fineLabels_.free();
        else
            fineLabels_.reference(tessel::utility::viewKeepingIndices(watershedLabels_, domain_));
    }
    labelCount_ = fresh.labelCount;
}

} // namespace classification
