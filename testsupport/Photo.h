#pragma once

// Decoding of test photographs for tests and benchmarks (never linked into the program).

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

/// An 8-bit image in the engine's layout: bytes blue, green, red, alpha per pixel, rows packed
/// (stride = 4 * width).
struct Photo
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;

    int stride() const { return 4 * width; }
    std::uint8_t *row(int y) { return bgra.data() + std::size_t(y) * std::size_t(stride()); }
};

/// Reads a PNG or JPEG (chosen by content). Throws std::runtime_error with the path on failure.
Photo loadPhoto(const std::string &path);

/// A photograph from the shared test data folder, by file name.
Photo loadTestPhoto(const std::string &name);

/// Box-free nearest resampling to width x height; for making working images of a chosen size.
Photo resized(const Photo &photo, int width, int height);

/// Writes an 8-bit RGBA PNG (converting from the engine's byte order). Throws on failure.
void savePng(const Photo &photo, const std::string &path);

} // namespace testsupport
