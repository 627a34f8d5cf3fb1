/*
 * Checks tessel::ProcessorHLSAdjust by running it on tiny images and comparing whole QRgb values.
 * adjustedPixel wraps one complete run on a single pixel, the parameterised cases pin exact
 * outputs for chosen hue, lightness and saturation offsets, and the remaining tests cover other
 * pixel formats, a destination that shares the source's pixels, and misfit or missing images.
 */
#include "compose/processors/ProcessorHLSAdjust.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cstdint>
#include <ostream>

namespace {

// 16-bit fields so that the extreme cases can hold the whole signed 16-bit range.
struct Offsets
{
    std::int16_t hue;
    std::int16_t lightness;
    std::int16_t saturation;
};

/// Adjusts a one-pixel image of `colour` (given with `alpha`) and returns the result's QRgb.
QRgb adjustedPixel(QRgb colour, Offsets offsets, QImage::Format format = QImage::Format_ARGB32)
{
    QImage source(1, 1, format);
    source.setPixel(0, 0, colour);
    // The destination shares the source's pixels, so every case also checks that the processor
    // writes its own copy.
    QImage destination = source;
    tessel::ProcessorHLSAdjust processor;
    processor.source = &source;
    processor.destination = &destination;
    processor.hue = offsets.hue;
    processor.lightness = offsets.lightness;
    processor.saturation = offsets.saturation;
    processor.start();
    processor.wait();
    return destination.pixel(0, 0);
}

struct PixelCase
{
    QRgb in;
    Offsets offsets;
    QRgb expected;
};

std::ostream &operator<<(std::ostream &out, const PixelCase &c)
{
    return out << std::hex << c.in << " + (" << std::dec << c.offsets.hue << ", "
               << c.offsets.lightness << ", " << c.offsets.saturation << ")";
}

class HLSAdjustPixel : public ::testing::TestWithParam<PixelCase>
{
};

TEST_P(HLSAdjustPixel, ShiftsAndWritesOpaque)
{
    const PixelCase &c = GetParam();
    // googletest evaluates the streamed message only on failure, so the second run happens only to
    // report the wrong value.
    EXPECT_EQ(adjustedPixel(c.in, c.offsets), c.expected)
        << std::hex << "got " << adjustedPixel(c.in, c.offsets);
}

// The first case: red has lightness 127, which the offset raises to 175, and its saturation 255 +
// 96 = 351 clamps to 255.
INSTANTIATE_TEST_SUITE_P(
    Highlights, HLSAdjustPixel,
    ::testing::Values(
        // Red: lightness 127 + 48, saturation clamped from 351 to 255.
        PixelCase {qRgb(255, 0, 0), {0, 48, 96}, qRgb(255, 95, 95)},
        // Grey has hue 0 (red) and no saturation; added saturation tints it red.
        PixelCase {qRgb(100, 100, 100), {0, 0, 0}, qRgb(100, 100, 100)},
        PixelCase {qRgb(100, 100, 100), {0, 48, 96}, qRgb(188, 107, 107)},
        PixelCase {qRgb(0, 0, 0), {0, 48, 96}, qRgb(66, 29, 29)},
        PixelCase {qRgb(0, 128, 255), {0, 48, 96}, qRgb(95, 177, 255)},
        PixelCase {qRgb(90, 60, 30), {0, 48, 96}, qRgb(202, 106, 13)},
        PixelCase {qRgb(255, 255, 0), {0, 48, 96}, qRgb(255, 253, 95)},
        PixelCase {qRgb(10, 200, 30), {0, 48, 96}, qRgb(51, 255, 70)},
        PixelCase {qRgb(10, 200, 30), {-30, -20, 10}, qRgb(102, 165, 4)},
        PixelCase {qRgb(90, 60, 30), {-30, -20, 10}, qRgb(61, 18, 18)},
        // The hue is clamped at 255 (red again), not wrapped round to orange.
        PixelCase {qRgb(250, 10, 40), {20, 0, 0}, qRgb(249, 10, 10)},
        // Extreme offsets clamp rather than wrap in 16 bits.
        PixelCase {qRgb(0, 0, 0), {0, 32767, 0}, qRgb(255, 255, 255)},
        // Red's lightness 127 + 32767 wraps to a negative 16-bit sum: white, not black.
        PixelCase {qRgb(255, 0, 0), {0, 32767, 0}, qRgb(255, 255, 255)},
        PixelCase {qRgb(255, 0, 0), {0, -32768, 0}, qRgb(0, 0, 0)},
        // Alpha is ignored on input and the result is opaque.
        PixelCase {qRgba(255, 0, 0, 0), {0, 48, 96}, qRgb(255, 95, 95)},
        PixelCase {qRgba(90, 60, 30, 128), {0, 48, 96}, qRgb(202, 106, 13)}));

TEST(ProcessorHLSAdjust, OtherPixelFormatsGiveTheSameColours)
{
    // Each format goes through the same one-pixel run; the colours must match those of the ARGB32
    // cases.
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied,
                                  QImage::Format_RGBA8888, QImage::Format_RGB888}) {
        EXPECT_EQ(adjustedPixel(qRgb(255, 0, 0), {0, 48, 96}, format), qRgb(255, 95, 95))
            << "format " << int(format);
        EXPECT_EQ(adjustedPixel(qRgb(90, 60, 30), {0, 48, 96}, format), qRgb(202, 106, 13))
            << "format " << int(format);
    }
}

// A premultiplied source shared by the destination: the result keeps the premultiplied format, and
// the source keeps its red.
TEST(ProcessorHLSAdjust, SharedCopyKeepsTheSourceAndItsFormat)
{
    QImage source(3, 2, QImage::Format_ARGB32_Premultiplied);
    source.fill(qRgb(255, 0, 0));
    QImage destination = source;
    tessel::ProcessorHLSAdjust processor;
    processor.source = &source;
    processor.destination = &destination;
    processor.lightness = 48;
    processor.saturation = 96;
    processor.start();
    processor.wait();
    EXPECT_EQ(destination.format(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(destination.pixel(x, y), qRgb(255, 95, 95));
            EXPECT_EQ(source.pixel(x, y), qRgb(255, 0, 0));
        }
}

TEST(ProcessorHLSAdjust, MisfitDestinationIsReplacedAndMissingImagesDoNothing)
{
    QImage source(4, 3, QImage::Format_RGB32);
    source.fill(qRgb(100, 100, 100));
    // A 1 by 1 indexed destination is replaced by one of the source's 4 by 3 size; with every
    // offset at zero the grey passes through unchanged.
    QImage destination(1, 1, QImage::Format_Indexed8);
    tessel::ProcessorHLSAdjust processor;
    processor.source = &source;
    processor.destination = &destination;
    processor.start();
    processor.wait();
    ASSERT_EQ(destination.size(), QSize(4, 3));
    EXPECT_EQ(destination.pixel(3, 2), qRgb(100, 100, 100));

    // Without a source, the destination keeps its former colour.
    QImage untouched(2, 2, QImage::Format_RGB32);
    untouched.fill(qRgb(1, 2, 3));
    tessel::ProcessorHLSAdjust noSource;
    noSource.destination = &untouched;
    noSource.start();
    noSource.wait();
    EXPECT_EQ(untouched.pixel(1, 1), qRgb(1, 2, 3));
}

} // namespace
