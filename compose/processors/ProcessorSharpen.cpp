#include "compose/processors/ProcessorSharpen.h"

#include "compose/processors/ProcessorGauss.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tessel {

namespace {

constexpr int kBytesPerPixel = 4;
constexpr int kMaxByte = 255;

/// Twice every byte of the image, row after row.
std::vector<std::int16_t> doubledBytes(const QImage &image)
{
    const std::size_t rowBytes = std::size_t(image.width()) * kBytesPerPixel;
    std::vector<std::int16_t> doubled(rowBytes * std::size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        std::int16_t *out = doubled.data() + rowBytes * std::size_t(y);
        for (std::size_t i = 0; i < rowBytes; ++i)
            out[i] = static_cast<std::int16_t>(2 * row[i]);
    }
    return doubled;
}

} // namespace

ProcessorSharpen::ProcessorSharpen(QObject *parent) : ProcessorThread(parent) { }

ProcessorSharpen::~ProcessorSharpen()
{
    stopAndWait();
}

void ProcessorSharpen::run()
{
    if (source == nullptr || destination == nullptr)
        return;
    // Both threads read only this shared copy; the blur alone touches the destination object
    // until it has finished.
    const QImage input = fourByteSource();

    ProcessorGauss<1, 1, 1, 1> blur;
    blur.destination = destination;
    blur.source = &input;
    blur.sigma = amount;
    blur.start();

    std::vector<std::int16_t> doubled;
    if (!isAborted())
        doubled = doubledBytes(input);

    waitWithAbort(this, &blur);
    if (isAborted())
        return;

    // The blurred destination has the input's size and four bytes per pixel.
    const std::size_t rowBytes = std::size_t(input.width()) * kBytesPerPixel;
    for (int y = 0; y < input.height(); ++y) {
        uchar *row = destination->scanLine(y);
        const std::int16_t *twice = doubled.data() + rowBytes * std::size_t(y);
        for (int x = 0; x < input.width(); ++x) {
            if (isAborted())
                return;
            for (int c = 0; c < kBytesPerPixel; ++c) {
                const int i = kBytesPerPixel * x + c;
                row[i] = static_cast<uchar>(std::clamp(twice[i] - int(row[i]), 0, kMaxByte));
            }
        }
    }
}

} // namespace tessel
