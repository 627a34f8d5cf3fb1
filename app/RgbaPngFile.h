#pragma once

#include "app/LaunchPixels.h"

#include <QString>

#include <cstddef>
#include <cstdio>
#include <stdexcept>

/// A failure to read or write the control-file mode's PNG; main() ends the run with exit code 12
/// on it. what() names the file and the reason.
class PngFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// The control-file mode's PNG input and output, through libpng.
///
/// Input: grey, RGB or RGBA at 8 or 16 bits per channel, interlaced or not, becomes 8-bit blue,
/// green, red, alpha: grey fills red, green and blue, a missing alpha becomes 255, and a 16-bit
/// value v becomes (v + 128) / 257. Refused with PngFileError: a missing or unreadable file,
/// anything that is not a whole valid PNG, a palette or grey-with-alpha image, a bit depth below 8,
/// and an image whose 8-bit buffer would exceed the caller's byte ceiling (counted in size_t from
/// the header, before anything is allocated).
///
/// Output: 8-bit RGBA (colour type 6), compression and filter method 0, not interlaced, one row
/// written per image row. The file is written beside the target and renamed over it only once
/// complete, so a failed write leaves the existing file (perhaps the input itself) as it was.
///
/// Stateless; any thread.
class RgbaPngFile
{
public:
    /// Reads the PNG at `path` (its UTF-8 bytes name the file).
    static LaunchPixels read(const QString &path, std::size_t byteCeiling);
    /// Reads a PNG from an open stream positioned at its start; `name` stands for the file in
    /// error texts. The stream stays open.
    static LaunchPixels read(std::FILE *stream, const QString &name, std::size_t byteCeiling);
    /// Writes `pixels` (at least 1 x 1) to `path`, replacing an existing file.
    static void write(const QString &path, const LaunchPixels &pixels);
};
