// The reduction of a full-resolution 8-bit image to the working resolution. It needs no library:
// both images are caller buffers described by their records.

#include "engine/interface/NyEngine.h"
#include "engine/matting/ImageReduction.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

using tessel::utility::Colour;
using tessel::utility::Rgba8Image;

constexpr std::int64_t bytesPerPixel = 4;

// The largest size ratio the reduction handles; any larger one is rejected before conversion.
constexpr double largestFactor = 8.0;

// A record describes readable pixels when its sizes are positive, its rows hold whole pixels, and
// its last byte lies within what a pointer difference can address.
bool describesPixels(const NyImage &image)
{
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return false;
    const std::int64_t rowBytes = bytesPerPixel * std::int64_t(image.width);
    const std::int64_t stride = image.stride;
    if (stride < rowBytes || stride % bytesPerPixel != 0)
        return false;
    // At most (2^31 - 1) * (2^31 - 1) + 2^33 bytes: no overflow in 64 bits.
    const std::int64_t span = (std::int64_t(image.height) - 1) * stride + rowBytes;
    return std::uint64_t(span) <= std::uint64_t(std::numeric_limits<std::ptrdiff_t>::max());
}

Rgba8Image viewOf(const NyImage &image)
{
    return Rgba8Image(static_cast<Colour<unsigned char> *>(image.pixels),
                      blitz::shape(image.height, image.width),
                      blitz::shape(image.stride / int(bytesPerPixel), 1), blitz::neverDeleteData);
}

// ceil(sourceSize / targetSize) as an int; larger than the largest factor counts as 0 (no factor).
int ratioUp(int sourceSize, int targetSize)
{
    const double ratio = std::ceil(double(sourceSize) / double(targetSize));
    if (!(ratio <= largestFactor))
        return 0;
    return static_cast<int>(ratio);
}

// The block size the two sizes imply: the larger ratio, with 3 taken up to 4 and 7 up to 8.
// 0 for the ratios no kernel serves (5, 6 and above 8).
int factorOf(const NyImage &target, const NyImage &source)
{
    const int rowRatio = ratioUp(source.height, target.height);
    const int columnRatio = ratioUp(source.width, target.width);
    if (rowRatio == 0 || columnRatio == 0)
        return 0;
    switch (std::max(rowRatio, columnRatio)) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
    case 4:
        return 4;
    case 7:
    case 8:
        return 8;
    default:
        return 0;
    }
}

int ceilDiv(int size, int factor)
{
    return size / factor + (size % factor != 0 ? 1 : 0);
}

} // namespace

NyStatus NyScaleImage(NyImage target, NyImage source)
{
    if (target.format != NyFormatRgba8 || source.format != NyFormatRgba8)
        return NyErrFormat;
    try {
        if (!describesPixels(target) || !describesPixels(source))
            return NyErrException;
        const int factor = factorOf(target, source);
        if (factor == 0)
            return NyErrException;
        // Only the exact reduced size is accepted: a larger target would keep stale pixels.
        if (target.height != ceilDiv(source.height, factor)
            || target.width != ceilDiv(source.width, factor))
            return NyErrException;

        const Rgba8Image to = viewOf(target);
        const Rgba8Image from = viewOf(source);
        switch (factor) {
        case 1:
            tessel::utility::reduceCopy(to, from);
            break;
        case 2:
            tessel::utility::reduceMedian2(to, from);
            break;
        case 4:
            tessel::utility::reduceMedian4(to, from);
            break;
        default:
            tessel::utility::reduceMedian8(to, from);
            break;
        }
        return NyOk;
    } catch (...) {
        return NyErrException;
    }
}
