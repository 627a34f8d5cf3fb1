#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

/// Builds PNG files for the tests with libpng: any colour type and bit depth, interlaced or not.
/// `samples` holds width * height * channels values, row by row, each within the bit depth.
struct PngBuilder
{
    int width = 1;
    int height = 1;
    int colourType = 2; // PNG_COLOR_TYPE_RGB
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::uint16_t> samples;
    /// Palette entries (red, green, blue) for colour type 3.
    std::vector<std::uint8_t> palette;

    QByteArray encode() const;
    void writeTo(const QString &path) const;

    /// A 1 x 1 palette image (which the launch reader refuses).
    static PngBuilder paletteImage();
    /// A size x size 8-bit RGB image of one grey value.
    static PngBuilder greyRgbSquare(int size, std::uint16_t value);
};

/// Only the signature and an IHDR chunk (with a correct checksum) of a width x height 8-bit RGB
/// image: what a hostile header looks like.
QByteArray pngHeaderOnly(std::uint32_t width, std::uint32_t height);

/// The IHDR fields of PNG bytes: width, height, bit depth, colour type, compression, filter,
/// interlace.
struct PngHeader
{
    std::uint32_t width, height;
    int bitDepth, colourType, compression, filter, interlace;
};
PngHeader readPngHeader(const QByteArray &png);
