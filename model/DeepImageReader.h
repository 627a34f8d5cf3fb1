#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

/// The direct readers that keep 16 bits per channel: 16-bit RGB and RGB-with-alpha PNG files
/// (libpng) and 16-bit RGB TIFF files with three interleaved samples per pixel (libtiff).
///
/// A reader either delivers the whole image or refuses; it never reports anything (libpng's and
/// libtiff's own messages are silenced) and never throws. Any file it does not take, damaged or
/// hostile ones included, is a refusal: the caller then tries the toolkit reader. In particular a
/// 16-bit TIFF with a fourth sample or separate colour planes is refused, because reading it as
/// three-sample pixels would garble it.
///
/// Memory: the pixel count is computed in `size_t` from the header and an image whose 16-bit
/// buffer and 8-bit display copy together (`deepBytesPerPixel` bytes a pixel) would exceed
/// `imageMemoryCeiling` is refused before anything is allocated; so is a failed allocation.
///
/// Any thread; readers share no state.
class DeepImageReader
{
public:
    /// The most memory one loaded image may take. The toolkit reader gets the same ceiling as its
    /// allocation limit. 512 MiB: a 45-megapixel JPEG (180 MB decoded) and a 4000 x 3000 16-bit
    /// image (144 MB) both load unreduced.
    static constexpr std::size_t imageMemoryCeiling = std::size_t(512) * 1024 * 1024;
    /// What a 16-bit image costs per pixel: its 8-byte buffer plus the 4-byte display copy.
    static constexpr std::size_t deepBytesPerPixel = 12;

    /// A 16-bit image: `width` x `height` pixels of four unsigned 16-bit channels in the memory
    /// order blue, green, red, alpha, in the machine's byte order; rows are contiguous
    /// (width x 8 bytes); alpha 65535 is opaque.
    struct Image
    {
        int width = 0;
        int height = 0;
        std::unique_ptr<std::uint16_t[]> pixels;

        bool isNull() const { return pixels == nullptr; }
    };

    /// Reads a 16-bit RGB PNG (alpha set to 65535) or a 16-bit RGB-with-alpha PNG. `path` is
    /// handed to the C library as it is. A null image when refused.
    static Image readPng(const char *path);

    /// Reads a 16-bit RGB TIFF with three interleaved samples per pixel (alpha set to 65535).
    /// A null image when refused.
    static Image readTiff(const char *path);

    /// True when an image of that many pixels, at `bytesPerPixel`, stays within the ceiling.
    /// Counts in `size_t`; sizes of 0 or below are refused.
    static bool fitsCeiling(long long width, long long height, std::size_t bytesPerPixel);

    /// An uninitialised 16-bit buffer for `width` x `height` pixels (four channels each), or null
    /// when the image would exceed the ceiling or the allocation failed.
    static std::unique_ptr<std::uint16_t[]> allocateDeep(int width, int height);
};
