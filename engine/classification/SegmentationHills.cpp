// Stage 2 of the segmentation: the hills and valleys of every cell histogram.

#include "engine/classification/Segmentation.h"

namespace classification {

using tessel::utility::ProgressScope;

bool Segmentation<6, 0>::watershedFirstAll(bool changed, ProgressScope scope)
{
    // Channel i ends at (i + 0.99) / 6 of the stage's range.
    constexpr float kChannelEndOffset = 0.99f;
    float start = scope.at(scope.current());
    bool result = false;
    for (int channel = 0; channel < kLevels; ++channel) {
        const float end = scope.at((float(channel) + kChannelEndOffset) / float(kLevels));
        if (watershedFirst(changed, channel, ProgressScope(scope.sink(), start, end)))
            result = true;
        start = end;
    }
    return result;
}

bool Segmentation<6, 0>::watershedFirst(bool changed, int channel, ProgressScope scope)
{
    if (!changed && parameters_.featureTol == cached_[channel].featureTol)
        return false;
    rebuildHillList(channel, scope);
    return true;
}

void Segmentation<6, 0>::rebuildHillList(int channel, ProgressScope scope)
{
    // The hill search is not written yet; the channel's list stays as it is.
    (void)channel;
    (void)scope;
}

} // namespace classification
