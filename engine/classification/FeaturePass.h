#pragma once

#include "engine/classification/Rancour.h"
#include "engine/interface/ArrayUtility.h"
#include "engine/interface/ProgressScope.h"

namespace classification {

/// The per-channel feature pass: turns an 8-bit working image into the six-channel feature image.
///
/// For image channel c (byte c of each pixel, c = 0, 1, 2) component 2 - c is its percentile
/// opening and component 5 - c its percentile closing (see Rancour). With texture 0 both are the
/// plain 8-bit value; otherwise they are on the quantised scale 0 .. 2^maxBits - 1.
///
/// Jobs are handed out as channel job 2 (channel 0), 1 (channel 1), 0 (channel 2), each cut into
/// bands of kBandRows rows, to one worker thread per processor (platform::ProcessorCount, read at
/// every run). Every output row depends only on the input, so the result is byte-identical for any
/// number of threads and any band height.
///
/// Call from the analysis thread; the image must not change during the run. Progress is reported
/// as jobs are handed out (from the workers, under the pool's mutex). Throws NyExCancel when the
/// scope's sink cancels, the C string WorkerPool::failureMessage when a worker fails (out of
/// memory), std::invalid_argument for parameters outside their ranges; nothing is returned then.
class FeaturePass
{
public:
    using Parameters = Rancour::Parameters;

    static constexpr int kBandRows = 64;

    /// The feature image over the image's domain (indices kept).
    static tessel::utility::Pixel6Array run(const tessel::utility::RgbaArray &image,
                                            const Parameters &parameters,
                                            tessel::utility::ProgressScope scope);
};

} // namespace classification
