#pragma once

// RGBA images in the three pixel formats of mask generation, as a host holds them, for the tests of
// the cut-out.

#include "engine/interface/NyEngine.h"
#include "testsupport/CaseNames.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace masktest {

/// A pixel format as the host describes it.
struct Format
{
    const char *name;
    int code;
    int bytesPerSample;
    int fullScale;
    /// Factor from an 8-bit value to this format's scale.
    int widening;
};
GLIM_CASE_NAME(Format, name);

inline const Format rgba8 {"8-bit", NyFormatRgba8, 1, 255, 1};
inline const Format rgba16 {"16-bit", NyFormatRgba16, 2, 65535, 257};
inline const Format rgba15 {"16-bit, full scale 32768", NyFormatRgba15, 2, 32768, 128};

/// An RGBA image in one of the formats, samples held as ints and stored in the engine's layout.
class HostImage
{
public:
    HostImage(const Format &format, int width, int height)
        : format_(format), width_(width), height_(height),
          bytes_(std::size_t(width) * std::size_t(height) * 4 * std::size_t(format.bytesPerSample))
    {
    }

    NyImage record()
    {
        return NyImage {width_, height_, width_ * 4 * format_.bytesPerSample, format_.code,
                        bytes_.data()};
    }
    int width() const { return width_; }
    int height() const { return height_; }

    int sample(int x, int y, int channel) const
    {
        const std::size_t at
            = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4 + std::size_t(channel);
        if (format_.bytesPerSample == 1)
            return bytes_[at];
        std::uint16_t value;
        std::memcpy(&value, bytes_.data() + 2 * at, 2);
        return value;
    }
    void setSample(int x, int y, int channel, int value)
    {
        const std::size_t at
            = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4 + std::size_t(channel);
        if (format_.bytesPerSample == 1) {
            bytes_[at] = static_cast<std::uint8_t>(value);
            return;
        }
        const auto wide = static_cast<std::uint16_t>(value);
        std::memcpy(bytes_.data() + 2 * at, &wide, 2);
    }
    std::array<int, 4> pixel(int x, int y) const
    {
        return {sample(x, y, 0), sample(x, y, 1), sample(x, y, 2), sample(x, y, 3)};
    }
    void fill(const std::array<int, 4> &value)
    {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                for (int c = 0; c < 4; ++c)
                    setSample(x, y, c, value[std::size_t(c)]);
    }
    const std::vector<std::uint8_t> &bytes() const { return bytes_; }

private:
    Format format_;
    int width_;
    int height_;
    std::vector<std::uint8_t> bytes_;
};

} // namespace masktest
