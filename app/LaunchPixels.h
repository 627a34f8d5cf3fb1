#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// An 8-bit pixel buffer of the control-file mode: four bytes a pixel in the engine's order blue,
/// green, red, alpha; rows of `stride` bytes (4 * width, no padding), top row first. Owns its
/// memory. 0 x 0 and empty until filled. Plain data: any thread, one at a time.
class LaunchPixels
{
public:
    static constexpr int bytesPerPixel = 4;

    LaunchPixels() = default;
    /// A width x height buffer of zero bytes. The caller has checked the size.
    LaunchPixels(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return width_ * bytesPerPixel; }
    bool isEmpty() const { return width_ < 1 || height_ < 1; }

    std::uint8_t *row(int y) { return bytes_.data() + std::size_t(y) * std::size_t(stride()); }
    const std::uint8_t *row(int y) const
    {
        return bytes_.data() + std::size_t(y) * std::size_t(stride());
    }
    std::uint8_t *data() { return bytes_.data(); }
    const std::uint8_t *data() const { return bytes_.data(); }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> bytes_;
};
