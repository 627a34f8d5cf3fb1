#pragma once

#include "engine/classification/Segmentation.h"

namespace classification {

/// The histogram stage's work item: recomputes one channel's cell histograms and records in the
/// stage's bookkeeping whether anything changed.
///
/// Runs on the stage's worker threads, one channel per call; nothing else touches the segmentation
/// meanwhile, and each call writes only its own channel's histograms, so calls for different
/// channels may run at once.
template<> class HistogramUpdater<6, 0>
{
public:
    explicit HistogramUpdater(Segmentation<6, 0> &segmentation);

    /// May throw std::bad_alloc; the worker pool turns it into the stage's failure.
    void operator()(int channel) const;

private:
    Segmentation<6, 0> &segmentation_;
};

} // namespace classification
