// Status-image entry points.

#include "engine/interface/EntryFrame.h"
#include "engine/interface/NyLibrary.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

/// Bytes per pixel of the caller formats whose alpha is read; 0 for formats that are not read.
int bytesPerPixelRead(int format)
{
    switch (format) {
    case NyFormatRgba8:
        return 4;
    case NyFormatRgba16:
    case NyFormatRgba15:
        return 8;
    default:
        return 0;
    }
}

/// The caller's record must describe readable pixels: positive sizes, a stride that holds a row,
/// and a byte count that fits in memory.
bool callerPixelsAreValid(const NyImage &pixels)
{
    if (pixels.width <= 0 || pixels.height <= 0)
        return false;
    const int bytesPerPixel = bytesPerPixelRead(pixels.format);
    if (bytesPerPixel == 0)
        return true;
    if (!pixels.pixels)
        return false;
    const std::size_t rowBytes = std::size_t(pixels.width) * std::size_t(bytesPerPixel);
    if (pixels.stride < 0 || std::size_t(pixels.stride) < rowBytes)
        return false;
    return std::size_t(pixels.height) <= SIZE_MAX / std::size_t(pixels.stride);
}

/// Status 1 where the caller's alpha is exactly full, 0 elsewhere; all 1 for other formats.
void fillFromAlpha(NyInImage &image, const NyImage &pixels)
{
    const auto *source = static_cast<const unsigned char *>(pixels.pixels);
    for (int y = 0; y < image.height; ++y) {
        unsigned char *out = static_cast<unsigned char *>(image.pixels)
            + std::size_t(y) * std::size_t(image.stride);
        const unsigned char *in = source ? source + std::size_t(y) * std::size_t(pixels.stride)
                                         : nullptr;
        for (int x = 0; x < image.width; ++x) {
            switch (pixels.format) {
            case NyFormatRgba8:
                out[x] = in[4 * x + 3] == 255 ? 1 : 0;
                break;
            case NyFormatRgba16:
            case NyFormatRgba15: {
                std::uint16_t alpha;
                std::memcpy(&alpha, in + 8 * x + 6, sizeof alpha);
                const std::uint16_t full = pixels.format == NyFormatRgba16 ? 65535 : 32768;
                out[x] = alpha == full ? 1 : 0;
                break;
            }
            default:
                out[x] = 1;
                break;
            }
        }
    }
}

} // namespace

extern "C" NyImage *NyNewStatusImage(NyLibrary *library, NyImage pixels)
{
    if (nymask::checkLibrary(library) != NyOk || !callerPixelsAreValid(pixels))
        return nullptr;
    std::unique_ptr<NyInImage> image;
    try {
        image = std::make_unique<NyInImage>(library, pixels.width, pixels.height);
        fillFromAlpha(*image, pixels);
        return image.release();
    } catch (...) {
        return nullptr; // the half-made image leaves the library's set as it is destroyed
    }
}

extern "C" NyStatus NyDeleteStatusImage(NyImage *image)
{
    // Undo steps refer to the pixels, so the image stays with its library until NyFinish.
    return nymask::checkImage(image) ? NyOk : NyErrBadImage;
}
