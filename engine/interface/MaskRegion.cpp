/*
 * Turns a caller's NyMaskRect into a MaskRegion. It checks the sizes and computes the inclusive
 * last row and column in 64 bits. When the record has pixels, it wraps them without copying in a
 * byte array indexed from (y, x).
 */
#include "engine/interface/MaskRegion.h"

#include <cstdint>

namespace nymask {

using tessel::utility::Index2;
using tessel::utility::Rect;

std::optional<MaskRegion> maskRegionOf(const NyMaskRect &record)
{
    MaskRegion region;
    const NyImage &mask = record.mask;
    if (mask.width <= 0 || mask.height <= 0)
        return region;
    // Example: y = INT32_MAX - 1 and height 3 give lastRow INT32_MAX + 1, which is rejected rather
    // than wrapped.
    const std::int64_t lastRow = std::int64_t(record.y) + mask.height - 1;
    const std::int64_t lastColumn = std::int64_t(record.x) + mask.width - 1;
    if (lastRow > INT32_MAX || lastColumn > INT32_MAX)
        return std::nullopt;
    region.rect = Rect(Index2(record.y, record.x), Index2(int(lastRow), int(lastColumn)));
    if (!mask.pixels)
        return region;
    if (mask.stride < mask.width || std::size_t(mask.height) > SIZE_MAX / std::size_t(mask.stride))
        return std::nullopt;
    region.hasMask = true;
    region.mask.reference(tessel::utility::ByteArray(static_cast<unsigned char *>(mask.pixels),
                                                     blitz::shape(mask.height, mask.width),
                                                     blitz::shape(mask.stride, 1),
                                                     blitz::neverDeleteData));
    region.mask.reindexSelf(Index2(record.y, record.x));
    return region;
}

} // namespace nymask
