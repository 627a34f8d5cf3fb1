#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

/// Image files made in the tests: 16-bit PNG and TIFF written with libpng and libtiff, and small
/// helpers for the others.
namespace imagefiles {

/// A 16-bit pixel in RGBA order as the files store it.
struct Rgba16
{
    std::uint16_t r, g, b, a;
};

/// w x h pixels, row by row; `pixel(x, y)` gives each one.
template<typename F> std::vector<Rgba16> pixels16(int w, int h, F pixel)
{
    std::vector<Rgba16> out;
    out.reserve(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.push_back(pixel(x, y));
    return out;
}

enum class Alpha { Without, With };
enum class Planes { Interleaved, Separate };

/// A 16-bit RGB (or RGBA) PNG; false when it could not be written.
bool writePng16(const QString &path, int w, int h, const std::vector<Rgba16> &pixels, Alpha alpha);
/// Only the signature and an IHDR chunk announcing a 16-bit RGB image of w x h.
bool writePngHeaderOnly(const QString &path, std::uint32_t w, std::uint32_t h);
/// A TIFF of `bits` (8 or 16) per sample, RGB or RGBA, interleaved or in separate planes.
bool writeTiff(const QString &path, int w, int h, const std::vector<Rgba16> &pixels, int bits,
               Alpha alpha, Planes planes);
/// A 16-bit RGB TIFF (three interleaved samples) in square tiles of `tileSide` pixels (a multiple
/// of 16); the tiles on the right and bottom edges reach past the image.
bool writeTiledTiff16(const QString &path, int w, int h, const std::vector<Rgba16> &pixels,
                      int tileSide);
/// `bytes` as the whole file.
bool writeBytes(const QString &path, const QByteArray &bytes);
/// The file's first `size` bytes as a new file.
bool writeTruncatedCopy(const QString &from, const QString &to, qint64 size);

} // namespace imagefiles
