#pragma once

#include "compose/processors/ProcessorThread.h"

#include <cstdint>

namespace tessel {

/// Shifts hue, lightness and saturation of every pixel and writes it opaque.
///
/// Each pixel's red, green and blue (0 .. 255; alpha is ignored, and a premultiplied source is
/// read as stored) are converted to hue, lightness and saturation on the 0 .. 255 scale, the
/// offsets are added and each sum is clamped to 0 .. 255 (the hue is clamped, not wrapped), and
/// the colour converted back is written with alpha 255. The destination keeps its format when it
/// has the source's size and 32 bits per pixel; otherwise it is replaced by a 32-bit ARGB image of
/// the source's size. The run never checks the abort flag.
class ProcessorHLSAdjust : public ProcessorThread
{
public:
    explicit ProcessorHLSAdjust(QObject *parent = nullptr);
    /// Waits for a running adjustment.
    ~ProcessorHLSAdjust() override;

    /// Offsets on the 0 .. 255 scales.
    std::int16_t hue = 0;
    std::int16_t lightness = 0;
    std::int16_t saturation = 0;

protected:
    void run() override;
};

} // namespace tessel
