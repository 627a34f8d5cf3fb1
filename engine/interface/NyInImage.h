#pragma once

#include "engine/interface/ArrayUtility.h"
#include "engine/interface/NyEngine.h"
#include "engine/interface/NySigned.h"

#include <memory>

struct NyLibrary;

/// A status image: one NyPixelStatus byte per pixel, owned by its library until NyFinish.
/// Its handle is the address of its NyImage part.
struct NyInImage : NyImage, NySigned
{
    /// An owning image of width x height status bytes, all 0, with the stride rounded up to a
    /// multiple of 4, registered in `library`. Throws std::invalid_argument for non-positive sizes
    /// or sizes whose byte count overflows, std::bad_alloc when memory runs out.
    NyInImage(NyLibrary *library, int width, int height);
    /// A non-owning second view of `other`'s pixels, registered in `library` like any image.
    NyInImage(NyLibrary *library, const NyInImage &other);
    virtual ~NyInImage();
    NyInImage &operator=(const NyInImage &) = delete;

    /// The live image behind a handle, or null when the handle is null or not a live image.
    static NyInImage *fromHandle(NyImage *handle);

    /// The bytes as a (row, column) array from (0, 0), row step = stride, sharing the memory.
    tessel::utility::ByteArray statusArray() const;

    bool ownsBuffer;
    NyLibrary *library;
    std::unique_ptr<unsigned char[]> raw;
    int alignment = 4;

private:
    /// Enters the registry and the library's image set (both or neither).
    void enlist();
};
