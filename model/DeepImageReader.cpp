#include "model/DeepImageReader.h"

#include <png.h>
#include <tiffio.h>

#include <QtGlobal>

#include <csetjmp>
#include <cstdio>
#include <limits>
#include <new>
#include <vector>

namespace {

constexpr int channelsPerPixel = 4;
constexpr std::uint16_t opaqueAlpha16 = 65535;
constexpr int pngSignatureBytes = 8;
constexpr int tiffSamplesPerPixel = 3;

struct FileCloser
{
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// ---- PNG ----------------------------------------------------------------------------------------
//
// libpng reports errors by longjmp into the frame that called setjmp. The two functions that set
// the jump target below hold only plain C data, so nothing that needs a destructor is ever jumped
// over; the C++ objects (file handle, pixel buffer) live in the caller.

void silentPngWarning(png_structp, png_const_charp) { }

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
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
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
    const std::size_t rowBytes = std::size_t(header->width) * channelsPerPixel * 2;
#if Q_BYTE_ORDER != Q_BIG_ENDIAN
    png_set_swap(png);
#endif
    png_set_bgr(png);
    if (header->colourType == PNG_COLOR_TYPE_RGB)
        png_set_filler(png, opaqueAlpha16, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != rowBytes)
        return false;
    unsigned char *first = reinterpret_cast<unsigned char *>(pixels);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < header->height; ++y)
            png_read_row(png, first + std::size_t(y) * rowBytes, nullptr);
    return true;
}

struct PngReadStructs
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReadStructs() { png_destroy_read_struct(&png, &info, nullptr); }
};

bool isPngFile(std::FILE *file)
{
    unsigned char signature[pngSignatureBytes];
    return std::fread(signature, 1, pngSignatureBytes, file) == pngSignatureBytes
        && png_sig_cmp(signature, 0, pngSignatureBytes) == 0;
}

// ---- TIFF ---------------------------------------------------------------------------------------

int silentTiffHandler(TIFF *, void *, const char *, const char *, va_list)
{
    return 1; // handled: libtiff prints nothing
}

struct TiffCloser
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle openTiffSilently(const char *path)
{
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, silentTiffHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, silentTiffHandler, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(DeepImageReader::imageMemoryCeiling));
    TiffHandle tiff(TIFFOpenExt(path, "r", options));
    TIFFOpenOptionsFree(options);
    return tiff;
}

// Only 16-bit RGB with three interleaved samples in strips is taken.
bool isDeepRgbTiff(TIFF *tiff)
{
    std::uint16_t bitsPerSample = 0;
    std::uint16_t photometric = 0;
    std::uint16_t samplesPerPixel = 0;
    std::uint16_t planarConfig = PLANARCONFIG_CONTIG;
    if (!TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bitsPerSample)
        || !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)
        || !TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel)
        || !TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planarConfig))
        return false;
    return bitsPerSample == 16 && photometric == PHOTOMETRIC_RGB
        && samplesPerPixel == tiffSamplesPerPixel && planarConfig == PLANARCONFIG_CONTIG
        && !TIFFIsTiled(tiff);
}

bool readTiffRows(TIFF *tiff, int width, int height, std::uint16_t *pixels)
{
    const std::size_t samplesPerRow = std::size_t(width) * tiffSamplesPerPixel;
    if (TIFFScanlineSize64(tiff) != std::uint64_t(samplesPerRow * sizeof(std::uint16_t)))
        return false;
    std::vector<std::uint16_t> row;
    try {
        row.resize(samplesPerRow);
    } catch (const std::bad_alloc &) {
        return false;
    }
    for (int y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff, row.data(), std::uint32_t(y), 0) < 0)
            return false;
        std::uint16_t *out = pixels + std::size_t(y) * std::size_t(width) * channelsPerPixel;
        const std::uint16_t *in = row.data();
        for (int x = 0; x < width; ++x, in += tiffSamplesPerPixel, out += channelsPerPixel) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = opaqueAlpha16;
        }
    }
    return true;
}

} // namespace

bool DeepImageReader::fitsCeiling(long long width, long long height, std::size_t bytesPerPixel)
{
    if (width <= 0 || height <= 0 || bytesPerPixel == 0)
        return false;
    const std::size_t limitPixels = imageMemoryCeiling / bytesPerPixel;
    const std::size_t w = std::size_t(width);
    const std::size_t h = std::size_t(height);
    return w <= limitPixels && h <= limitPixels / w;
}

std::unique_ptr<std::uint16_t[]> DeepImageReader::allocateDeep(int width, int height)
{
    if (!fitsCeiling(width, height, deepBytesPerPixel))
        return nullptr;
    const std::size_t count = std::size_t(width) * std::size_t(height) * channelsPerPixel;
    return std::unique_ptr<std::uint16_t[]>(new (std::nothrow) std::uint16_t[count]);
}

DeepImageReader::Image DeepImageReader::readPng(const char *path)
{
    FileHandle file(std::fopen(path, "rb"));
    if (!file || !isPngFile(file.get()))
        return {};
    PngReadStructs structs;
    structs.png
        = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, refusePng, silentPngWarning);
    if (structs.png == nullptr)
        return {};
    structs.info = png_create_info_struct(structs.png);
    if (structs.info == nullptr)
        return {};

    PngHeader header {};
    if (!readPngHeader(structs.png, structs.info, file.get(), &header))
        return {};
    const bool deepRgb = header.bitDepth == 16
        && (header.colourType == PNG_COLOR_TYPE_RGB
            || header.colourType == PNG_COLOR_TYPE_RGB_ALPHA);
    if (!deepRgb || header.width > png_uint_32(std::numeric_limits<int>::max())
        || header.height > png_uint_32(std::numeric_limits<int>::max()))
        return {};

    Image image;
    image.width = int(header.width);
    image.height = int(header.height);
    image.pixels = allocateDeep(image.width, image.height);
    if (image.isNull() || !readPngPixels(structs.png, structs.info, &header, image.pixels.get()))
        return {};
    return image;
}

DeepImageReader::Image DeepImageReader::readTiff(const char *path)
{
    const TiffHandle tiff = openTiffSilently(path);
    if (!tiff || !isDeepRgbTiff(tiff.get()))
        return {};
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width)
        || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height)
        || width > std::uint32_t(std::numeric_limits<int>::max())
        || height > std::uint32_t(std::numeric_limits<int>::max()))
        return {};

    Image image;
    image.width = int(width);
    image.height = int(height);
    image.pixels = allocateDeep(image.width, image.height);
    if (image.isNull() || !readTiffRows(tiff.get(), image.width, image.height, image.pixels.get()))
        return {};
    return image;
}
