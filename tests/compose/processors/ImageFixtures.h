#pragma once

// Small images for the processor tests.

#include <QImage>

#include <cstdint>
#include <string>

namespace fixtures {

/// An image whose every byte (blue, green, red and alpha) is `value`.
inline QImage uniformImage(int width, int height, std::uint8_t value,
                           QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(width, height, format);
    image.fill(0x01010101u * value);
    return image;
}

/// The byte `channel` (memory order: 0 blue, 1 green, 2 red, 3 alpha) of pixel (x, y).
inline int byteAt(const QImage &image, int x, int y, int channel)
{
    return image.constScanLine(y)[4 * x + channel];
}

/// The first byte of a 32-bit image that differs from `value`, as "(x, y) channel c = v", or an
/// empty string when all equal it.
inline std::string firstByteNotEqual(const QImage &image, int value)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            for (int c = 0; c < 4; ++c)
                if (byteAt(image, x, y, c) != value)
                    return "(" + std::to_string(x) + ", " + std::to_string(y) + ") channel "
                        + std::to_string(c) + " = " + std::to_string(byteAt(image, x, y, c));
    return std::string();
}

/// A path in the shared folder of test photographs.
inline QString testPhotoPath(const char *name)
{
    return QString::fromUtf8(GLIM_TESTDATA_DIR) + QLatin1Char('/') + QString::fromUtf8(name);
}

} // namespace fixtures
