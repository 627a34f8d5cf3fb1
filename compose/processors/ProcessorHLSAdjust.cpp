#include "compose/processors/ProcessorHLSAdjust.h"

#include "base/include/colourSpace.h"

#include <algorithm>

namespace tessel {

namespace {

constexpr float kByteScale = 255.0f;
constexpr int kMaxByte = 255;
constexpr QRgb kOpaque = 0xFF000000u;

/// Formats whose pixels read and write as a QRgb in memory exactly as pixel() and setPixel() do.
bool storesQRgb(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
}

std::int16_t offsetClamped(std::int16_t value, std::int16_t offset)
{
    // Summed in int: a 16-bit sum could wrap for extreme offsets and land on the wrong end.
    return static_cast<std::int16_t>(std::clamp(int(value) + int(offset), 0, kMaxByte));
}

QRgb adjusted(QRgb pixel, std::int16_t hueOffset, std::int16_t lightnessOffset,
              std::int16_t saturationOffset)
{
    std::int16_t first = static_cast<std::int16_t>(qRed(pixel));
    std::int16_t second = static_cast<std::int16_t>(qGreen(pixel));
    std::int16_t third = static_cast<std::int16_t>(qBlue(pixel));
    Zc::colour::convertSpace(Zc::colour::spaceRgb, Zc::colour::spaceHls, first, second, third,
                             kByteScale);
    first = offsetClamped(first, hueOffset);
    second = offsetClamped(second, lightnessOffset);
    third = offsetClamped(third, saturationOffset);
    Zc::colour::convertSpace(Zc::colour::spaceHls, Zc::colour::spaceRgb, first, second, third,
                             kByteScale);
    return kOpaque + QRgb(first) * 65536u + QRgb(second) * 256u + QRgb(third);
}

} // namespace

ProcessorHLSAdjust::ProcessorHLSAdjust(QObject *parent) : ProcessorThread(parent) { }

ProcessorHLSAdjust::~ProcessorHLSAdjust()
{
    stopAndWait();
}

void ProcessorHLSAdjust::run()
{
    if (source == nullptr || destination == nullptr)
        return;
    // A shared copy: the destination may be the same object and is replaced or detached below.
    const QImage input = *source;
    if (destination->size() != input.size() || destination->depth() != 32)
        *destination = QImage(input.size(), QImage::Format_ARGB32);

    const bool directRead = storesQRgb(input.format());
    const bool directWrite = storesQRgb(destination->format());
    for (int y = 0; y < input.height(); ++y) {
        const QRgb *in
            = directRead ? reinterpret_cast<const QRgb *>(input.constScanLine(y)) : nullptr;
        QRgb *out = directWrite ? reinterpret_cast<QRgb *>(destination->scanLine(y)) : nullptr;
        for (int x = 0; x < input.width(); ++x) {
            const QRgb pixel = directRead ? in[x] : input.pixel(x, y);
            const QRgb result = adjusted(pixel, hue, lightness, saturation);
            if (directWrite)
                out[x] = result;
            else
                destination->setPixel(x, y, result);
        }
    }
}

} // namespace tessel
