/*
 * Decodes 16-bit RGB and RGB-with-alpha PNG files and 16-bit three-sample RGB TIFF files into one
 * layout: four 16-bit channels a pixel, blue, green, red, alpha, in machine byte order. readPng
 * checks the signature, reads the header under its own setjmp, checks depth, colour type and size,
 * allocates through allocateDeep and then reads the pixels under a second setjmp. readTiff opens
 * with silenced handlers and a capped allocation size, checks the sample layout and size the same
 * way, then reads strips row by row or tiles, both through copyTiffPixels. Every failure returns
 * through refused with a reason, and the only outside input is ImageMemoryCeiling::bytes().
 */
#include "model/DeepImageReader.h"

#include "model/ImageMemoryCeiling.h"

#include <png.h>
#include <tiffio.h>

#include <QtGlobal>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <limits>
#include <new>
#include <vector>

namespace {

// Blue, green, red and alpha at 16 bits each make 8 bytes a pixel, so a 100-pixel row takes 800
// bytes.
constexpr int channelsPerPixel = 4;
constexpr std::uint16_t opaqueAlpha16 = 65535;
constexpr int pngSignatureBytes = 8;
constexpr int tiffSamplesPerPixel = 3;

struct FileCloser
{
    // unique_ptr calls this only for a non-null handle, so fclose never sees the null of a failed
    // fopen.
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// ---- PNG ----------------------------------------------------------------------------------------
//
// libpng reports errors by longjmp into the frame that called setjmp. The two functions that set
// the jump target below hold only plain C data, so nothing that needs a destructor is ever jumped
// over; the C++ objects (file handle, pixel buffer) live in the caller.

void silentPngWarning(png_structp, png_const_charp) { }

// Installed as libpng's error callback: the message is dropped and control jumps back to whichever
// of readPngHeader or readPngPixels last called setjmp, which then returns false.
[[noreturn]] void refusePng(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

struct PngHeader
{
    png_uint_32 width;
    png_uint_32 height;
    int bitDepth;
    int colourType;
};

bool readPngHeader(png_structp png, png_infop info, std::FILE *file, PngHeader *header)
{
    // A nonzero return means refusePng jumped back here after a libpng error in one of the calls
    // below.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    // isPngFile has already consumed the eight signature bytes from this stream, so libpng is told
    // not to expect them again; the two must run in that order on the same file.
    png_set_sig_bytes(png, pngSignatureBytes);
    png_read_info(png, info);
    int interlace = 0;
    png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth, &header->colourType,
                 &interlace, nullptr, nullptr);
    return true;
}

// Reads every row (every pass when interlaced) straight into `pixels`, turned into the engine's
// 16-bit layout by libpng's transforms: machine byte order, blue before red, alpha after.
bool readPngPixels(png_structp png, png_infop info, const PngHeader *header, std::uint16_t *pixels)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // The buffer share of one row: a width of 100 gives 100 x 4 x 2 = 800 bytes.
    const std::size_t rowBytes = std::size_t(header->width) * channelsPerPixel * 2;
#if Q_BYTE_ORDER != Q_BIG_ENDIAN
    // PNG stores 16-bit samples big-endian; on a little-endian machine each sample's two bytes are
    // swapped into machine order.
    png_set_swap(png);
#endif
    png_set_bgr(png);
    // RGB files get a fourth channel of 65535 after the colour, so they land in the same
    // four-channel layout as RGB-with-alpha.
    if (header->colourType == PNG_COLOR_TYPE_RGB)
        png_set_filler(png, opaqueAlpha16, PNG_FILLER_AFTER);
    // 7 for an Adam7-interlaced file, 1 otherwise; each pass reads all rows into the same buffer
    // and libpng merges them.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // After png_read_update_info the row size reflects the transforms; if it differs from the
    // share computed above, reading would write past each row's part of the buffer, so the file is
    // refused.
    if (png_get_rowbytes(png, info) != rowBytes)
        return false;
    unsigned char *first = reinterpret_cast<unsigned char *>(pixels);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < header->height; ++y)
            png_read_row(png, first + std::size_t(y) * rowBytes, nullptr);
    return true;
}

// Owns both libpng structures; the destructor frees whichever were created, on every return from
// readPng.
struct PngReadStructs
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReadStructs() { png_destroy_read_struct(&png, &info, nullptr); }
};

// Reads the first eight bytes and leaves the file positioned after them; a shorter file fails the
// fread test.
bool isPngFile(std::FILE *file)
{
    unsigned char signature[pngSignatureBytes];
    return std::fread(signature, 1, pngSignatureBytes, file) == pngSignatureBytes
        && png_sig_cmp(signature, 0, pngSignatureBytes) == 0;
}

// ---- TIFF ---------------------------------------------------------------------------------------

using Refusal = DeepImageReader::Refusal;

// Three 16-bit samples make 6 bytes a pixel in the file's own layout; used to bound the tile
// buffer.
constexpr std::size_t tiffBytesPerPixel = tiffSamplesPerPixel * sizeof(std::uint16_t);

tmsize_t maxSingleAllocation()
{
    const std::size_t ceiling = ImageMemoryCeiling::bytes();
    // The ceiling is clamped to the largest tmsize_t so that the conversion below cannot wrap into
    // a negative or small limit.
    const auto largest = std::size_t(std::numeric_limits<tmsize_t>::max());
    return tmsize_t(std::min(ceiling, largest));
}

int silentTiffHandler(TIFF *, void *, const char *, const char *, va_list)
{
    return 1; // handled: libtiff prints nothing
}

struct TiffCloser
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Null when the options cannot be allocated or libtiff cannot open the file.
TiffHandle openTiffSilently(const char *path)
{
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, silentTiffHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, silentTiffHandler, nullptr);
    // libtiff then refuses any single internal allocation larger than the image memory ceiling.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, maxSingleAllocation());
    TiffHandle tiff(TIFFOpenExt(path, "r", options));
    TIFFOpenOptionsFree(options);
    return tiff;
}

// Only 16-bit RGB with three interleaved samples is taken; other 16-bit kinds go to the toolkit.
Refusal deepRgbTiffRefusal(TIFF *tiff)
{
    std::uint16_t bitsPerSample = 0;
    std::uint16_t photometric = 0;
    std::uint16_t samplesPerPixel = 0;
    std::uint16_t planarConfig = PLANARCONFIG_CONTIG;
    // Defaulted read: a file without the tag counts as 1 bit per sample and so, like any depth
    // other than 16, as NotDeep.
    if (!TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bitsPerSample) || bitsPerSample != 16)
        return Refusal::NotDeep;
    // Photometric is read without a default, so a 16-bit file lacking it is KindNotRead rather
    // than taken as RGB.
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)
        || !TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel)
        || !TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planarConfig))
        return Refusal::KindNotRead;
    const bool taken = photometric == PHOTOMETRIC_RGB && samplesPerPixel == tiffSamplesPerPixel
        && planarConfig == PLANARCONFIG_CONTIG;
    return taken ? Refusal::None : Refusal::KindNotRead;
}

// One row of three-sample pixels into the engine's four-channel order.
void copyTiffPixels(const std::uint16_t *in, std::uint16_t *out, std::size_t count)
{
    for (std::size_t x = 0; x < count; ++x, in += tiffSamplesPerPixel, out += channelsPerPixel) {
        // Reverses the sample order: input red 1000, green 2000, blue 3000 becomes 3000, 2000,
        // 1000, 65535.
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = opaqueAlpha16;
    }
}

bool readTiffRows(TIFF *tiff, int width, int height, std::uint16_t *pixels)
{
    const std::size_t samplesPerRow = std::size_t(width) * tiffSamplesPerPixel;
    // A width of 100 must give a 600-byte scanline; any other size is a layout this code does not
    // copy, and reading it would overrun row.
    if (TIFFScanlineSize64(tiff) != std::uint64_t(samplesPerRow * sizeof(std::uint16_t)))
        return false;
    std::vector<std::uint16_t> row;
    try {
        row.resize(samplesPerRow);
    } catch (const std::bad_alloc &) {
        return false;
    }
    // Rows are read in increasing order, which libtiff's scanline reading needs for compressed
    // strips.
    for (int y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff, row.data(), std::uint32_t(y), 0) < 0)
            return false;
        copyTiffPixels(row.data(), pixels + std::size_t(y) * std::size_t(width) * channelsPerPixel,
                       std::size_t(width));
    }
    return true;
}

// Tiles cover the image in a grid; those on the right and bottom edges reach past it, and only
// their part inside the image is kept.
bool readTiffTiles(TIFF *tiff, int width, int height, std::uint16_t *pixels)
{
    std::uint32_t tileWidth = 0;
    std::uint32_t tileHeight = 0;
    // fitsCeiling also refuses a tile side of 0, which would otherwise stop the loops below from
    // advancing.
    if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth)
        || !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight)
        || !DeepImageReader::fitsCeiling(tileWidth, tileHeight, tiffBytesPerPixel))
        return false;
    // A 256 x 256 tile holds 196608 samples or 393216 bytes; libtiff's own tile size must match,
    // or a tile would not fit the buffer.
    const std::size_t tileSamples = std::size_t(tileWidth) * tileHeight * tiffSamplesPerPixel;
    const tmsize_t tileBytes = tmsize_t(tileSamples * sizeof(std::uint16_t));
    if (TIFFTileSize64(tiff) != std::uint64_t(tileBytes))
        return false;
    // Left uninitialised: a forged tile size costs no memory until libtiff fills the tile.
    const std::unique_ptr<std::uint16_t[]> tile(new (std::nothrow) std::uint16_t[tileSamples]);
    if (!tile)
        return false;
    const std::size_t w = std::size_t(width);
    const std::size_t h = std::size_t(height);
    for (std::size_t top = 0; top < h; top += tileHeight) {
        for (std::size_t left = 0; left < w; left += tileWidth) {
            if (TIFFReadTile(tiff, tile.get(), std::uint32_t(left), std::uint32_t(top), 0, 0)
                != tileBytes)
                return false;
            // Edge tiles are clipped: with width 300 and tile width 256, the second column starts
            // at 256 and copies min(256, 44) = 44 pixels.
            const std::size_t rows = std::min<std::size_t>(tileHeight, h - top);
            const std::size_t columns = std::min<std::size_t>(tileWidth, w - left);
            for (std::size_t y = 0; y < rows; ++y)
                copyTiffPixels(tile.get() + y * tileWidth * tiffSamplesPerPixel,
                               pixels + ((top + y) * w + left) * channelsPerPixel, columns);
        }
    }
    return true;
}

// pixels stays null and width and height stay 0, so isNull() holds for every refusal.
DeepImageReader::Image refused(Refusal why)
{
    DeepImageReader::Image image;
    image.refusal = why;
    return image;
}

} // namespace

bool DeepImageReader::fitsCeiling(long long width, long long height, std::size_t bytesPerPixel)
{
    // Checked before the conversions below, where a negative value would wrap to a huge size_t.
    if (width <= 0 || height <= 0 || bytesPerPixel == 0)
        return false;
    const std::size_t limitPixels = ImageMemoryCeiling::bytes() / bytesPerPixel;
    const std::size_t w = std::size_t(width);
    const std::size_t h = std::size_t(height);
    // Dividing instead of multiplying avoids overflow: with a 1200-byte ceiling at 12 bytes a
    // pixel, limitPixels is 100, so 10 x 10 passes and 10 x 11 fails because 11 > 100 / 10.
    return w <= limitPixels && h <= limitPixels / w;
}

std::unique_ptr<std::uint16_t[]> DeepImageReader::allocateDeep(int width, int height)
{
    if (!fitsCeiling(width, height, deepBytesPerPixel))
        return nullptr;
    // Cannot overflow: fitsCeiling has bounded width x height x 12 bytes, and this count is width
    // x height x 4 samples.
    const std::size_t count = std::size_t(width) * std::size_t(height) * channelsPerPixel;
    return std::unique_ptr<std::uint16_t[]>(new (std::nothrow) std::uint16_t[count]);
}

DeepImageReader::Image DeepImageReader::readPng(const char *path)
{
    FileHandle file(std::fopen(path, "rb"));
    // An unopenable or non-PNG file is NotDeep, so the caller falls back to the toolkit reader
    // with no lost-depth notice.
    if (!file || !isPngFile(file.get()))
        return refused(Refusal::NotDeep);
    PngReadStructs structs;
    structs.png
        = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, refusePng, silentPngWarning);
    if (structs.png == nullptr)
        return refused(Refusal::NotDeep);
    structs.info = png_create_info_struct(structs.png);
    if (structs.info == nullptr)
        return refused(Refusal::NotDeep);

    PngHeader header {};
    // A header libpng cannot read, or any depth but 16, is NotDeep.
    if (!readPngHeader(structs.png, structs.info, file.get(), &header) || header.bitDepth != 16)
        return refused(Refusal::NotDeep);
    // 16-bit grey and grey-with-alpha files are KindNotRead: deep, but not taken here.
    if (header.colourType != PNG_COLOR_TYPE_RGB && header.colourType != PNG_COLOR_TYPE_RGB_ALPHA)
        return refused(Refusal::KindNotRead);
    // Image keeps int sizes, so a PNG dimension above INT_MAX is treated as over the ceiling.
    if (header.width > png_uint_32(std::numeric_limits<int>::max())
        || header.height > png_uint_32(std::numeric_limits<int>::max()))
        return refused(Refusal::OverCeiling);

    Image image;
    image.width = int(header.width);
    image.height = int(header.height);
    image.pixels = allocateDeep(image.width, image.height);
    if (image.isNull())
        return refused(Refusal::OverCeiling);
    // On a read error the partly filled buffer is freed with image, and the refusal carries no
    // pixels.
    if (!readPngPixels(structs.png, structs.info, &header, image.pixels.get()))
        return refused(Refusal::Damaged);
    // Image starts as NotDeep, so success has to be set explicitly.
    image.refusal = Refusal::None;
    return image;
}

DeepImageReader::Image DeepImageReader::readTiff(const char *path)
{
    const TiffHandle tiff = openTiffSilently(path);
    if (!tiff)
        return refused(Refusal::NotDeep);
    const Refusal kind = deepRgbTiffRefusal(tiff.get());
    if (kind != Refusal::None)
        return refused(kind);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Width and length are read without defaults; a file lacking either is Damaged.
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width)
        || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        return refused(Refusal::Damaged);
    if (width > std::uint32_t(std::numeric_limits<int>::max())
        || height > std::uint32_t(std::numeric_limits<int>::max()))
        return refused(Refusal::OverCeiling);

    Image image;
    image.width = int(width);
    image.height = int(height);
    image.pixels = allocateDeep(image.width, image.height);
    if (image.isNull())
        return refused(Refusal::OverCeiling);
    const bool read = TIFFIsTiled(tiff.get())
        ? readTiffTiles(tiff.get(), image.width, image.height, image.pixels.get())
        : readTiffRows(tiff.get(), image.width, image.height, image.pixels.get());
    if (!read)
        return refused(Refusal::Damaged);
    image.refusal = Refusal::None;
    return image;
}
