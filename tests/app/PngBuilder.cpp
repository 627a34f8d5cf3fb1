/*
 * Turns a PngBuilder's fields into PNG bytes with libpng, writing into a QByteArray through a
 * write callback, and builds and parses raw IHDR headers by hand. encode sets the header, an
 * optional palette and the byte-level transforms, then copies the samples into one byte row per
 * image line before writing.
 */
#include "app/PngBuilder.h"

#include <QFile>

#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

namespace {

// libpng write callback: the io pointer is the QByteArray that encode passes to png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

void noFlush(png_structp) { }

int channelsOf(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

void putBigEndian(QByteArray &bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

std::uint32_t bigEndianAt(const QByteArray &bytes, int at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | std::uint8_t(bytes[at + i]);
    return value;
}

} // namespace

QByteArray PngBuilder::encode() const
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by a longjmp back to here; the structs are freed and an empty array is
    // returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng refused the test image";
        return QByteArray();
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> entries;
    // Three bytes make one entry, and trailing bytes that do not fill an entry are dropped: 7
    // bytes give 2 entries.
    for (std::size_t i = 0; i + 2 < palette.size(); i += 3)
        entries.push_back({palette[i], palette[i + 1], palette[i + 2]});
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, entries.data(), int(entries.size()));
    png_write_info(png, info);
    // Samples below 8 bits sit one per byte in the rows; png_set_packing makes libpng pack them,
    // e.g. eight 1-bit samples into one byte.
    if (bitDepth < 8)
        png_set_packing(png);
    if (bitDepth == 16)
        png_set_swap(png); // our samples are in host order
    const int channels = channelsOf(colourType);
    const std::size_t rowSamples = std::size_t(width) * std::size_t(channels);
    std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::vector<png_byte> &row = rows[std::size_t(y)];
        for (std::size_t s = 0; s < rowSamples; ++s) {
            const std::uint16_t value = samples[std::size_t(y) * rowSamples + s];
            // 16-bit samples are put low byte first; the png_set_swap above makes libpng swap each
            // pair into the big-endian order that PNG stores.
            if (bitDepth == 16) {
                row.push_back(png_byte(value & 0xFF));
                row.push_back(png_byte(value >> 8));
            } else {
                row.push_back(png_byte(value));
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto &row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

void PngBuilder::writeTo(const QString &path) const
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encode());
}

PngBuilder PngBuilder::paletteImage()
{
    PngBuilder image;
    image.colourType = PNG_COLOR_TYPE_PALETTE;
    image.samples = {0};
    image.palette = {1, 2, 3};
    return image;
}

PngBuilder PngBuilder::greyRgbSquare(int size, std::uint16_t value)
{
    PngBuilder image;
    image.width = size;
    image.height = size;
    // Three samples per pixel, because the default colour type is RGB.
    image.samples.assign(std::size_t(size) * std::size_t(size) * 3, value);
    return image;
}

QByteArray pngHeaderOnly(std::uint32_t width, std::uint32_t height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray chunk("IHDR");
    putBigEndian(chunk, width);
    putBigEndian(chunk, height);
    // IHDR data after width and height: bit depth 8, colour type 2, then compression, filter and
    // interlace, all 0.
    chunk.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0));
    putBigEndian(png, 13);
    png.append(chunk);
    // The CRC covers the chunk type and data, not the length.
    putBigEndian(png,
                 std::uint32_t(crc32(0, reinterpret_cast<const Bytef *>(chunk.constData()),
                                     uInt(chunk.size()))));
    return png;
}

PngHeader readPngHeader(const QByteArray &png)
{
    // 33 bytes reach the end of IHDR: 8 signature, 4 length, 4 type, 13 data and 4 CRC; width
    // starts at 16, height at 20, the single-byte fields at 24 to 28.
    EXPECT_GE(png.size(), 33);
    EXPECT_EQ(png.mid(12, 4), QByteArray("IHDR"));
    return {
        bigEndianAt(png, 16), bigEndianAt(png, 20), png[24], png[25], png[26], png[27], png[28]};
}
