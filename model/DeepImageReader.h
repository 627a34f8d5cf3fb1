#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

/// The direct readers that keep 16 bits per channel: 16-bit RGB and RGB-with-alpha PNG files
/// (libpng) and 16-bit RGB TIFF files with three interleaved samples per pixel, in strips or in
/// tiles (libtiff).
///
/// A reader either delivers the whole image or refuses; it never reports anything (libpng's and
/// libtiff's own messages are silenced) and never throws. Any file it does not take, damaged or
/// hostile ones included, is a refusal: the caller then tries the toolkit reader. In particular a
/// 16-bit TIFF with a fourth sample or separate colour planes is refused, because reading it as
/// three-sample pixels would garble it. A refused image says why (Image::refusal), so that the
/// caller can tell a 16-bit picture that will lose its depth from one that never had it.
///
/// Memory: the pixel count is computed in `size_t` from the header and an image whose 16-bit
/// buffer and 8-bit display copy together (`deepBytesPerPixel` bytes a pixel) would exceed the
/// image memory ceiling (ImageMemoryCeiling) is refused before anything is allocated; so is a
/// failed allocation. libtiff's largest single allocation is held to the same ceiling.
///
/// Any thread; readers share no state.
class DeepImageReader
{
public:
    /// What a 16-bit image costs per pixel: its 8-byte buffer plus the 4-byte display copy.
    static constexpr std::size_t deepBytesPerPixel = 12;

    /// Why a reader gave no image.
    enum class Refusal {
        None, ///< the image was read
        NotDeep, ///< not a 16-bit file of the reader's format (nothing is lost elsewhere)
        KindNotRead, ///< 16 bits, but grey, a fourth sample, separate planes or another kind
        OverCeiling, ///< 16-bit RGB above the memory ceiling, or its allocation failed
        Damaged, ///< 16-bit RGB whose header or pixels could not be read
    };

    /// A 16-bit image: `width` x `height` pixels of four unsigned 16-bit channels in the memory
    /// order blue, green, red, alpha, in the machine's byte order; rows are contiguous
    /// (width x 8 bytes); alpha 65535 is opaque.
    struct Image
    {
        int width = 0;
        int height = 0;
        std::unique_ptr<std::uint16_t[]> pixels;
        /// None when read; otherwise why not.
        Refusal refusal = Refusal::NotDeep;

        bool isNull() const { return pixels == nullptr; }
    };

    /// Reads a 16-bit RGB PNG (alpha set to 65535) or a 16-bit RGB-with-alpha PNG. `path` is
    /// handed to the C library as it is. A null image when refused.
    static Image readPng(const char *path);

    /// Reads a 16-bit RGB TIFF with three interleaved samples per pixel, in strips or tiles (alpha
    /// set to 65535). A null image when refused.
    static Image readTiff(const char *path);

    /// True when an image of that many pixels, at `bytesPerPixel`, stays within the image memory
    /// ceiling in force.
    /// Counts in `size_t`; sizes of 0 or below are refused.
    static bool fitsCeiling(long long width, long long height, std::size_t bytesPerPixel);

    /// An uninitialised 16-bit buffer for `width` x `height` pixels (four channels each), or null
    /// when the image would exceed the ceiling or the allocation failed.
    static std::unique_ptr<std::uint16_t[]> allocateDeep(int width, int height);
};
