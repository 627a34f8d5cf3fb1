#pragma once

#include "compose/processors/ProcessorThread.h"

namespace tessel {

/// Gaussian blur of chosen byte channels of a four-byte-per-pixel image.
///
/// The flags name the channels in memory order of a 32-bit ARGB pixel: blue, green, red, alpha.
/// Two instances exist:
/// - ProcessorGauss<1, 1, 1, 1> blurs all four bytes alike and renormalises at the image edges,
///   so a uniform image stays uniform. It checks the abort flag while it builds the kernel,
///   before each line and before writing the result.
/// - ProcessorGauss<0, 0, 0, 1> blurs alpha only (values beyond the edges count as 0, so alpha
///   fades towards the borders) and copies blue, green and red unchanged. It never checks the
///   abort flag.
///
/// The blur takes radius r = ceil(3 sigma) and a kernel exp(-i^2 / (2 sigma^2)) / sqrt(2 pi
/// sigma^2), i = -r .. r, that is not rescaled to sum 1 (a uniform 255 comes out as 254); results
/// are truncated toward zero and clamped to 0 .. 255. When the image is narrower or lower than
/// r + 1 pixels, or sigma is not a positive finite number, the destination becomes a shared copy
/// of the source. A source without four 8-bit channels is blurred as its 32-bit ARGB conversion.
/// The destination is made anew with the source's size and format when it differs in either. The
/// whole source is read before the destination is written, so both may be one object.
template<int Blue, int Green, int Red, int Alpha> class ProcessorGauss : public ProcessorThread
{
    static_assert((Blue && Green && Red && Alpha) || (!Blue && !Green && !Red && Alpha),
                  "the blur exists for all four channels or for alpha only");

public:
    explicit ProcessorGauss(QObject *parent = nullptr);
    /// Aborts and waits for a running blur.
    ~ProcessorGauss() override;

    /// Standard deviation of the Gaussian, in pixels.
    float sigma = 0.0f;

protected:
    void run() override;
};

extern template class ProcessorGauss<1, 1, 1, 1>;
extern template class ProcessorGauss<0, 0, 0, 1>;

} // namespace tessel
