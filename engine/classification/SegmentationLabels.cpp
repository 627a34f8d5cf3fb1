// Stage 5 of the segmentation: the watershed labels.

#include "engine/classification/Segmentation.h"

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
    // The flooding is not written yet; the labels stay as they are.
    (void)scope;
}

} // namespace classification
