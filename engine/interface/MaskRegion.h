#pragma once

#include "engine/interface/ArrayUtility.h"
#include "engine/interface/NyEngine.h"

#include <optional>

namespace nymask {

/// A caller's NyMaskRect as the engine reads it: the rectangle (y, x) to
/// (y + height - 1, x + width - 1) and, when the record carries pixels, a byte view of the mask
/// indexed in session coordinates (non-zero bytes are painted). A record without pixels stands for
/// the bare rectangle, every pixel painted.
struct MaskRegion
{
    tessel::utility::Rect rect = tessel::utility::emptyRect();
    bool hasMask = false;
    tessel::utility::ByteArray mask;

    bool painted(int row, int column) const { return !hasMask || mask(row, column) != 0; }
};

/// Reads a caller's record. Non-positive sizes give an empty rectangle; a rectangle beyond the int
/// range, or a mask whose stride does not hold a row, gives nothing.
std::optional<MaskRegion> maskRegionOf(const NyMaskRect &record);

} // namespace nymask
