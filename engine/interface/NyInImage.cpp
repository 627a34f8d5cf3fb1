/*
 * Creates and removes status images. The size constructor allocates a zeroed byte buffer with a
 * stride rounded up to a multiple of 4 and sets the pixel pointer to a 4-byte-aligned address
 * inside it. The second constructor shares another image's pixels without owning them. Both
 * register through enlist in the global handle registry and the library's image set, the
 * destructor removes the image from both, and fromHandle maps a handle back to a live image.
 */
#include "engine/interface/NyInImage.h"

#include "engine/interface/FaultInjection.h"
#include "engine/interface/HandleRegistry.h"
#include "engine/interface/NyLibrary.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

std::size_t strideFor(int width)
{
    // Rounds up to a multiple of 4, e.g. width 5 gives 8 and width 8 stays 8.
    return (std::size_t(width) + 3) & ~std::size_t(3);
}

void checkSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("status image size");
    const std::size_t stride = strideFor(width);
    // The stride is stored as an int, and height x stride plus the 3 spare alignment bytes must
    // fit in size_t.
    if (stride > std::size_t(INT_MAX) || std::size_t(height) > (SIZE_MAX - 3) / stride)
        throw std::invalid_argument("status image size");
}

} // namespace

NyInImage::NyInImage(NyLibrary *owner, int width, int height)
    : NyImage{width, height, 0, NyFormatStatus, nullptr}
    , ownsBuffer(true)
    , library(owner)
{
    checkSize(width, height);
    stride = int(strideFor(width));
    // The 3 extra bytes leave room to move the pixel start forward to a 4-byte boundary.
    const std::size_t bytes = std::size_t(height) * std::size_t(stride) + 3;
    nymask::FaultInjection::noteAllocation();
    raw.reset(new unsigned char[bytes]);
    std::memset(raw.get(), 0, bytes);
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(raw.get());
    // An address with remainder 1 moves forward 3 bytes; the outer % 4 keeps an aligned address at
    // offset 0.
    pixels = raw.get() + ((4 - address % 4) % 4);
    enlist();
}

NyInImage::NyInImage(NyLibrary *owner, const NyInImage &other)
    : NyImage(static_cast<const NyImage &>(other))
    , ownsBuffer(false)
    , library(owner)
{
    enlist();
}

void NyInImage::enlist()
{
    nymask::HandleRegistry::instance().add(static_cast<NyImage *>(this), this);
    try {
        library->images.insert(this);
    } catch (...) {
        // Undoes the registry entry when the set insert throws, so no handle points at an
        // unfinished image.
        nymask::HandleRegistry::instance().remove(static_cast<NyImage *>(this));
        throw;
    }
}

NyInImage::~NyInImage()
{
    nymask::HandleRegistry::instance().remove(static_cast<NyImage *>(this));
    // The library pointer is checked here, so a null library skips the set.
    if (library)
        library->images.erase(this);
}

NyInImage *NyInImage::fromHandle(NyImage *handle)
{
    NyInImage *image = nymask::HandleRegistry::instance().find(handle);
    return image && image->isLive() ? image : nullptr;
}

tessel::utility::ByteArray NyInImage::statusArray() const
{
    return tessel::utility::ByteArray(static_cast<unsigned char *>(pixels),
                                      blitz::shape(height, width), blitz::shape(stride, 1),
                                      blitz::neverDeleteData);
}
