/*
 * Writes test image files with libpng and libtiff from a row-by-row vector of Rgba16 pixels, and
 * writes plain bytes through QFile. The two PNG entry points open a stdio file and hand it to one
 * shared row writer, which can also stop after the header. The TIFF writers drive libtiff
 * directly, either by scanline or by tile. Each writer returns false on failure. The pixel writers
 * index pixels as y * w + x, so pixels must hold w * h entries in the order pixels16 makes them.
 */
#include "tests/model/ImageFiles.h"

#include <QFile>

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace imagefiles {

namespace {

// Writes a 16-bit RGB or RGBA PNG to a file that is already open. With headerOnly it writes only
// what png_write_info emits, announcing headerW x headerH. The file stays open for the caller to
// close.
bool writePngRows(std::FILE *file, int w, int h, const std::vector<Rgba16> &pixels, Alpha alpha,
                  bool headerOnly, std::uint32_t headerW, std::uint32_t headerH)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int channels = alpha == Alpha::With ? 4 : 3;
    // Holds one output row of two-byte samples: for w = 1400 and three channels that is 1400 * 3 *
    // 2 = 8400 bytes.
    std::vector<png_byte> row(std::size_t(w) * channels * 2);
    // libpng reports any error by jumping back here, so a failure in the header or in any row
    // frees both structs and returns false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // Level 1 makes zlib favour speed over size; the PNG samples stay lossless at any level.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, headerOnly ? headerW : png_uint_32(w),
                 headerOnly ? headerH : png_uint_32(h), 16,
                 alpha == Alpha::With ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // With headerOnly no rows and no end chunk are written, so the file stops after the header.
    if (!headerOnly) {
        for (int y = 0; y < h; ++y) {
            png_byte *out = row.data();
            for (int x = 0; x < w; ++x) {
                const Rgba16 &p = pixels[std::size_t(y) * w + x];
                // Alpha is always read here but is written only when channels is 4.
                const std::uint16_t values[4] = {p.r, p.g, p.b, p.a};
                for (int c = 0; c < channels; ++c) {
                    *out++ = png_byte(values[c] >> 8); // PNG samples are big-endian
                    *out++ = png_byte(values[c] & 0xFF);
                }
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool writePng16(const QString &path, int w, int h, const std::vector<Rgba16> &pixels, Alpha alpha)
{
    // QFile::encodeName turns the path into the file system's encoding, which is what fopen takes.
    std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = writePngRows(file, w, h, pixels, alpha, false, 0, 0);
    // The file is closed even when writing failed. A failing fclose, such as a failed final flush,
    // also makes the result false.
    return std::fclose(file) == 0 && ok;
}

bool writePngHeaderOnly(const QString &path, std::uint32_t w, std::uint32_t h)
{
    std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (file == nullptr)
        return false;
    // The 1 x 1 size and the empty pixel list are never read, because headerOnly skips every row.
    const bool ok = writePngRows(file, 1, 1, {}, Alpha::Without, true, w, h);
    return std::fclose(file) == 0 && ok;
}

bool writeTiff(const QString &path, int w, int h, const std::vector<Rgba16> &pixels, int bits,
               Alpha alpha, Planes planes)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (tiff == nullptr)
        return false;
    const int samples = alpha == Alpha::With ? 4 : 3;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(w));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(h));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t(bits));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(samples));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG,
                 planes == Planes::Separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    // One row per strip, so each TIFFWriteScanline call fills exactly one strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::uint32_t(1));
    if (alpha == Alpha::With) {
        const std::uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        // Marks the fourth sample as unassociated alpha, which means it is not premultiplied into
        // the colour.
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    const int bytes = bits / 8;
    bool ok = true;
    auto sample = [&](const Rgba16 &p, int c) {
        const std::uint16_t v = c == 0 ? p.r : c == 1 ? p.g : c == 2 ? p.b : p.a;
        // Eight-bit files keep the high byte of each sample: 0x1234 becomes 0x12.
        return bits == 16 ? v : std::uint16_t(v >> 8);
    };
    // Places sample number at in the row; with two bytes per sample it lands at byte offset at *
    // 2.
    auto put = [&](std::vector<unsigned char> &row, std::size_t at, std::uint16_t v) {
        if (bytes == 2)
            std::memcpy(&row[at * 2], &v, 2); // libtiff takes samples in the machine's order
        else
            row[at] = static_cast<unsigned char>(v);
    };
    if (planes == Planes::Interleaved) {
        std::vector<unsigned char> row(std::size_t(w) * samples * bytes);
        // Writing stops at the first scanline that fails.
        for (int y = 0; y < h && ok; ++y) {
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < samples; ++c)
                    put(row, std::size_t(x) * samples + c,
                        sample(pixels[std::size_t(y) * w + x], c));
            ok = TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0) >= 0;
        }
    } else {
        // Here a row holds one sample per pixel. Each plane is written from top to bottom before
        // the next one begins, and the plane number is passed as the sample argument.
        std::vector<unsigned char> row(std::size_t(w) * bytes);
        for (int c = 0; c < samples && ok; ++c) {
            for (int y = 0; y < h && ok; ++y) {
                for (int x = 0; x < w; ++x)
                    put(row, std::size_t(x), sample(pixels[std::size_t(y) * w + x], c));
                ok = TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), std::uint16_t(c)) >= 0;
            }
        }
    }
    // Closing flushes the file, but its outcome is not part of the result.
    TIFFClose(tiff);
    return ok;
}

bool writeTiledTiff16(const QString &path, int w, int h, const std::vector<Rgba16> &pixels,
                      int tileSide)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (tiff == nullptr)
        return false;
    // Alpha is dropped: the tiles carry only red, green and blue.
    constexpr int samples = 3;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(w));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(h));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t(16));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(samples));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, std::uint32_t(tileSide));
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, std::uint32_t(tileSide));
    // Samples in the machine's order, as libtiff takes them; outside the image the tile is 0.
    std::vector<std::uint16_t> tile(std::size_t(tileSide) * tileSide * samples);
    bool ok = true;
    // Tiles go left to right within a band, and bands go top to bottom; each tile is addressed by
    // its top-left pixel. With w = 1400 and tileSide 16 there are 88 tiles per band, and the last
    // covers x 1392 to 1407, of which only 8 columns are image.
    for (int top = 0; top < h && ok; top += tileSide) {
        for (int left = 0; left < w && ok; left += tileSide) {
            // Clearing the buffer for every tile keeps the previous tile's pixels out of the part
            // that lies past the image edge.
            std::fill(tile.begin(), tile.end(), std::uint16_t(0));
            for (int y = top; y < std::min(h, top + tileSide); ++y) {
                for (int x = left; x < std::min(w, left + tileSide); ++x) {
                    const Rgba16 &p = pixels[std::size_t(y) * w + x];
                    std::uint16_t *out
                        = &tile[(std::size_t(y - top) * tileSide + (x - left)) * samples];
                    out[0] = p.r;
                    out[1] = p.g;
                    out[2] = p.b;
                }
            }
            ok = TIFFWriteTile(tiff, tile.data(), std::uint32_t(left), std::uint32_t(top), 0, 0)
                >= 0;
        }
    }
    TIFFClose(tiff);
    return ok;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Returns true only when every byte was written; opening WriteOnly creates or truncates the
    // file first.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool writeTruncatedCopy(const QString &from, const QString &to, qint64 size)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // read returns at most size bytes, so a file shorter than size is copied whole.
    return writeBytes(to, in.read(size));
}

} // namespace imagefiles
