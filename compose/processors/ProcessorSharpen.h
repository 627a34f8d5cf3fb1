#pragma once

#include "compose/processors/ProcessorThread.h"

namespace tessel {

/// Unsharp mask: destination = clamp(2 x source - blurred source, 0, 255) for each of the four
/// bytes of every pixel, alpha included.
///
/// The amount is the sigma of the all-channel Gaussian blur (ProcessorGauss<1, 1, 1, 1>) that
/// runs on a nested thread; the strength is fixed at 1 and there is no threshold. An image too
/// small for the blur radius comes out unchanged. The source and the destination may be one object
/// or share pixels (the source is read from a private shared copy); a source without four 8-bit
/// channels is sharpened as its 32-bit ARGB conversion, and the destination takes the size and
/// format of what is sharpened. The abort flag is checked before the
/// doubled source is made, while the blur is awaited (and passed on to it) and before each pixel of
/// the result.
class ProcessorSharpen : public ProcessorThread
{
    Q_OBJECT

public:
    explicit ProcessorSharpen(QObject *parent = nullptr);
    /// Aborts and waits for a running sharpen.
    ~ProcessorSharpen() override;

    /// Radius of the effect: the blur's sigma, in pixels.
    float amount = 0.0f;

protected:
    void run() override;
};

} // namespace tessel
