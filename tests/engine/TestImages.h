#pragma once

// Images for the engine's tests: photographs from the shared test data as engine arrays, and
// reproducible random images.

#include "engine/interface/ArrayUtility.h"
#include "testsupport/Photo.h"

#include <random>
#include <string>

namespace testimages {

/// A photograph as the engine's working image, indexed from (0, 0).
inline tessel::utility::RgbaArray toRgbaArray(const testsupport::Photo &photo)
{
    tessel::utility::RgbaArray image(photo.height, photo.width);
    for (int y = 0; y < photo.height; ++y) {
        const std::uint8_t *row = photo.bgra.data() + std::size_t(y) * std::size_t(photo.stride());
        for (int x = 0; x < photo.width; ++x)
            for (int c = 0; c < 4; ++c)
                image(y, x)(c) = row[4 * x + c];
    }
    return image;
}

inline tessel::utility::RgbaArray loadWorkingImage(const std::string &name)
{
    return toRgbaArray(testsupport::loadTestPhoto(name));
}

/// Uniform random bytes below `levels` in every channel, over rows x columns from `origin`.
inline tessel::utility::RgbaArray randomImage(int rows, int columns, unsigned seed,
                                              int levels = 256,
                                              tessel::utility::Index2 origin = {0, 0})
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(0, levels - 1);
    tessel::utility::RgbaArray image(rows, columns);
    image.reindexSelf(origin);
    for (auto it = image.begin(); it != image.end(); ++it)
        for (int c = 0; c < 4; ++c)
            (*it)(c) = static_cast<unsigned char>(value(random));
    return image;
}

/// Random feature pixels: smooth ramps plus noise, so that cells have varied ranges.
inline tessel::utility::Pixel6Array randomFeatures(int rows, int columns, unsigned seed,
                                                   int noise = 40)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> jitter(0, noise);
    tessel::utility::Pixel6Array features(rows, columns);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            for (int c = 0; c < 6; ++c)
                features(y, x)(c) = static_cast<unsigned char>(
                    std::min(255, (y * 7 + x * (c + 3) + c * 40) % 200 + jitter(random)));
    return features;
}

} // namespace testimages
