// Every processor against every pairing of source and existing destination formats: the colours
// that come out do not depend on the format the destination had before the run.

#include "compose/processors/ProcessorGauss.h"
#include "compose/processors/ProcessorHLSAdjust.h"
#include "compose/processors/ProcessorSharpen.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cstdlib>
#include <ostream>
#include <tuple>

namespace {

// The first element of each test parameter; run() builds the processor it names.
enum class Processor { Gauss, Sharpen, HLSAdjust };

// Gives the word used in generated test names; "?" is reached only for a value outside the three
// enumerators.
const char *nameOf(Processor p)
{
    switch (p) {
    case Processor::Gauss:
        return "Gauss";
    case Processor::Sharpen:
        return "Sharpen";
    case Processor::HLSAdjust:
        return "HLSAdjust";
    }
    return "?";
}

// googletest finds this overload by argument-dependent lookup and uses it to print a Processor in
// failure messages instead of its raw bytes.
void PrintTo(Processor p, std::ostream *out)
{
    *out << nameOf(p);
}

// Names the formats used in the instantiation below; any other format prints "other", so a new
// format added there needs its own case here or two test names could collide.
const char *nameOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
        return "RGB32";
    case QImage::Format_ARGB32:
        return "ARGB32";
    case QImage::Format_ARGB32_Premultiplied:
        return "ARGB32Premultiplied";
    case QImage::Format_RGBX8888:
        return "RGBX8888";
    case QImage::Format_RGBA8888:
        return "RGBA8888";
    case QImage::Format_RGBA8888_Premultiplied:
        return "RGBA8888Premultiplied";
    case QImage::Format_RGB888:
        return "RGB888";
    default:
        return "other";
    }
}

// Pixels per side; large enough that a sigma 1 blur, with radius 3, needs only 4 and really runs
// instead of handing back the source.
constexpr int side = 24;
/// Blur and sharpen move a uniform image by one step, premultiplied storage by a few more.
constexpr int blurTolerance = 4;

/// A half-transparent orange for the blur and the sharpen; opaque red for the colour change,
/// which ignores alpha and writes opaque.
QColor sourceColour(Processor p)
{
    return p == Processor::HLSAdjust ? QColor(255, 0, 0) : QColor(200, 40, 10, 128);
}

/// What every pixel should read as, straight alpha.
QColor expectedColour(Processor p, const QImage &source)
{
    // Must stay in step with the lightness 48 and saturation 96 set in run(); hue is left at its
    // default.
    if (p == Processor::HLSAdjust)
        return QColor(255, 95, 95); // offsets (0, 48, 96)
    // Read back from the source rather than from sourceColour, so whatever the source format did
    // to the fill is absorbed: RGB32 stores the orange as opaque, and premultiplied formats round
    // its colour channels.
    return source.pixelColor(0, 0);
}

// Each processor lives only inside its branch; wait() blocks until the run ends, so the
// destination is complete before the caller reads it.
void run(Processor p, const QImage &source, QImage &destination)
{
    if (p == Processor::Gauss) {
        tessel::ProcessorGauss<1, 1, 1, 1> blur;
        blur.source = &source;
        blur.destination = &destination;
        blur.sigma = 1.0f;
        blur.start();
        blur.wait();
    } else if (p == Processor::Sharpen) {
        tessel::ProcessorSharpen sharpen;
        sharpen.source = &source;
        sharpen.destination = &destination;
        sharpen.amount = 1.0f;
        sharpen.start();
        sharpen.wait();
    } else {
        tessel::ProcessorHLSAdjust adjust;
        adjust.source = &source;
        adjust.destination = &destination;
        adjust.lightness = 48;
        adjust.saturation = 96;
        adjust.start();
        adjust.wait();
    }
}

using FormatCase = std::tuple<Processor, QImage::Format, QImage::Format>;

class ProcessorFormats : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(ProcessorFormats, ColoursDoNotDependOnTheDestinationsFormerFormat)
{
    const auto [processor, sourceFormat, destinationFormat] = GetParam();
    QImage source(side, side, sourceFormat);
    source.fill(sourceColour(processor));
    QImage destination(side, side, destinationFormat);
    // Black in the destination's own format, so any leftover of the former contents lands far
    // outside the tolerance.
    destination.fill(Qt::black);

    run(processor, source, destination);

    ASSERT_EQ(destination.size(), source.size());
    const QColor expected = expectedColour(processor, source);
    // The colour change is expected exactly; blur and sharpen may drift by up to blurTolerance on
    // each channel.
    const int tolerance = processor == Processor::HLSAdjust ? 0 : blurTolerance;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const QColor got = destination.pixelColor(x, y);
            // pixelColor reads back in straight alpha whatever the destination's format ended up
            // as, so every format is compared on the same terms.
            const bool close = std::abs(got.red() - expected.red()) <= tolerance
                && std::abs(got.green() - expected.green()) <= tolerance
                && std::abs(got.blue() - expected.blue()) <= tolerance
                && std::abs(got.alpha() - expected.alpha()) <= tolerance;
            // ASSERT stops at the first bad pixel instead of reporting all 576.
            ASSERT_TRUE(close) << "(" << x << ", " << y << ") is " << got.red() << ", "
                               << got.green() << ", " << got.blue() << ", " << got.alpha()
                               << "; expected " << expected.red() << ", " << expected.green()
                               << ", " << expected.blue() << ", " << expected.alpha();
        }
}

// Three processors times five source formats times seven destination formats gives 105 cases;
// RGBX8888 and RGB888 appear only as destinations.
INSTANTIATE_TEST_SUITE_P(
    AllPairs, ProcessorFormats,
    ::testing::Combine(
        ::testing::Values(Processor::Gauss, Processor::Sharpen, Processor::HLSAdjust),
        ::testing::Values(QImage::Format_RGB32, QImage::Format_ARGB32,
                          QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA8888,
                          QImage::Format_RGBA8888_Premultiplied),
        ::testing::Values(QImage::Format_RGB32, QImage::Format_ARGB32,
                          QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBX8888,
                          QImage::Format_RGBA8888, QImage::Format_RGBA8888_Premultiplied,
                          QImage::Format_RGB888)),
    [](const ::testing::TestParamInfo<FormatCase> &info) {
        // Builds names such as "Gauss_ARGB32_to_RGB888" from the three parts of the parameter.
        return std::string(nameOf(std::get<0>(info.param))) + "_" + nameOf(std::get<1>(info.param))
            + "_to_" + nameOf(std::get<2>(info.param));
    });

} // namespace
