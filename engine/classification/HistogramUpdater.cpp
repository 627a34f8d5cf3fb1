#include "engine/classification/HistogramUpdater.h"

namespace classification {

HistogramUpdater<6, 0>::HistogramUpdater(Segmentation<6, 0> &segmentation)
    : segmentation_(segmentation)
{
}

void HistogramUpdater<6, 0>::operator()(int channel) const
{
    // Workers report nothing themselves: the stage reports as it hands out channels.
    if (segmentation_.updateChannelHistograms(channel, tessel::utility::ProgressScope()))
        segmentation_.histogramWork_.changed = true;
}

} // namespace classification
