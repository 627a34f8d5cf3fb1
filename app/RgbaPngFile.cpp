#include "app/RgbaPngFile.h"

#include <QFile>
#include <QSaveFile>

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int opaque8 = 255;
constexpr int bitDepth8 = 8;
constexpr int bitDepth16 = 16;
/// The most libpng may allocate for one chunk. A forged chunk length must not make it allocate
/// (and clear) a gigabyte before the file turns out short; the chunks this reader needs are tiny.
constexpr png_alloc_size_t chunkAllocationLimit = 8u << 20;
/// The known ancillary chunks, five bytes each (name and terminating zero).
const png_byte ignoredChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                 "sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0tIME\0tRNS\0zTXt";

/// What the libpng callbacks and the decoding step share. Lives in the caller's frame, so that a
/// long jump out of libpng skips no destructor of ours.
struct ReadState
{
    std::size_t byteCeiling = 0;
    char error[200] = {};
    int width = 0;
    int height = 0;
    int channels = 0;
    int bitDepth = 0;
    bool interlaced = false;
};

void recordError(png_structp png, png_const_charp message)
{
    auto *state = static_cast<ReadState *>(png_get_error_ptr(png));
    std::snprintf(state->error, sizeof state->error, "%s", message);
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) { }

/// Frees libpng's read structures when the decoding frame is left by any path.
struct ReadStructs
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

/// Checks the header's kind and size; a refusal is a libpng error so that every failure leaves
/// through the same long jump.
void checkHeader(png_structp png, png_infop info, ReadState &state)
{
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);

    if (colourType == PNG_COLOR_TYPE_GRAY)
        state.channels = 1;
    else if (colourType == PNG_COLOR_TYPE_RGB)
        state.channels = 3;
    else if (colourType == PNG_COLOR_TYPE_RGB_ALPHA)
        state.channels = 4;
    else
        png_error(png, "unsupported colour type (palette or grey with alpha)");
    if (bitDepth != bitDepth8 && bitDepth != bitDepth16)
        png_error(png, "unsupported bit depth");
    if (width < 1 || height < 1 || width > png_uint_32(std::numeric_limits<int>::max() / 8)
        || height > png_uint_32(std::numeric_limits<int>::max()))
        png_error(png, "image size out of range");
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    if (pixels > state.byteCeiling / LaunchPixels::bytesPerPixel)
        png_error(png, "image too large");

    state.width = int(width);
    state.height = int(height);
    state.bitDepth = bitDepth;
    state.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
}

/// One decoded row (big-endian samples) into blue, green, red, alpha bytes.
void convertRow(const png_byte *in, std::uint8_t *out, const ReadState &state)
{
    const int sampleBytes = state.bitDepth == bitDepth16 ? 2 : 1;
    auto sample = [&](int index) -> int {
        const png_byte *at = in + std::size_t(index) * std::size_t(sampleBytes);
        if (sampleBytes == 1)
            return at[0];
        const int value = (at[0] << 8) | at[1];
        return (value + 128) / 257;
    };
    for (int x = 0; x < state.width; ++x) {
        const int first = x * state.channels;
        int red, green, blue, alpha = opaque8;
        if (state.channels == 1) {
            red = green = blue = sample(first);
        } else {
            red = sample(first);
            green = sample(first + 1);
            blue = sample(first + 2);
            if (state.channels == 4)
                alpha = sample(first + 3);
        }
        std::uint8_t *pixel = out + std::size_t(x) * LaunchPixels::bytesPerPixel;
        pixel[0] = std::uint8_t(blue);
        pixel[1] = std::uint8_t(green);
        pixel[2] = std::uint8_t(red);
        pixel[3] = std::uint8_t(alpha);
    }
}

/// Decodes the stream into `pixels`. Locals touched after setjmp are only the caller's objects;
/// false with state.error set when libpng or a check refused the file.
bool decode(std::FILE *stream, ReadState &state, LaunchPixels &pixels, std::vector<png_byte> &rows)
{
    ReadStructs structs;
    structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, recordError, ignoreWarning);
    if (!structs.png)
        throw std::bad_alloc();
    structs.info = png_create_info_struct(structs.png);
    if (!structs.info)
        throw std::bad_alloc();
    png_structp png = structs.png;
    png_infop info = structs.info;
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_init_io(png, stream);
    png_set_chunk_malloc_max(png, chunkAllocationLimit);
    // Chunks the reader has no use for are skipped as they stream past, never buffered: the
    // unknown ones and every known ancillary one (libpng would buffer a text chunk of any
    // claimed length).
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, ignoredChunks,
                                int(sizeof ignoredChunks / 5));
    png_read_info(png, info);
    checkHeader(png, info, state);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    pixels = LaunchPixels(state.width, state.height);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    // An interlaced image is only whole after its last pass, so it needs every row at once;
    // otherwise one row at a time.
    rows.resize(state.interlaced ? rowBytes * std::size_t(state.height) : rowBytes);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < state.height; ++y) {
            png_byte *row = rows.data() + (state.interlaced ? rowBytes * std::size_t(y) : 0);
            png_read_row(png, row, nullptr);
            if (!state.interlaced)
                convertRow(row, pixels.row(y), state);
        }
    }
    if (state.interlaced) {
        for (int y = 0; y < state.height; ++y)
            convertRow(rows.data() + rowBytes * std::size_t(y), pixels.row(y), state);
    }
    png_read_end(png, nullptr);
    return true;
}

struct WriteState
{
    QSaveFile *file = nullptr;
    char error[200] = {};
};

void writeBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto *state = static_cast<WriteState *>(png_get_io_ptr(png));
    if (state->file->write(reinterpret_cast<const char *>(data), qint64(length)) != qint64(length))
        png_error(png, "write failed");
}

void flushNothing(png_structp) { }

void recordWriteError(png_structp png, png_const_charp message)
{
    auto *state = static_cast<WriteState *>(png_get_error_ptr(png));
    std::snprintf(state->error, sizeof state->error, "%s", message);
    png_longjmp(png, 1);
}

struct WriteStructs
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteStructs() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

bool encode(WriteState &state, const LaunchPixels &pixels, std::vector<png_byte> &row)
{
    WriteStructs structs;
    structs.png
        = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, recordWriteError, ignoreWarning);
    if (!structs.png)
        throw std::bad_alloc();
    structs.info = png_create_info_struct(structs.png);
    if (!structs.info)
        throw std::bad_alloc();
    png_structp png = structs.png;
    png_infop info = structs.info;
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_write_fn(png, &state, writeBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(pixels.width()), png_uint_32(pixels.height()), bitDepth8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < pixels.height(); ++y) {
        const std::uint8_t *in = pixels.row(y);
        for (int x = 0; x < pixels.width(); ++x) {
            const std::uint8_t *pixel = in + std::size_t(x) * LaunchPixels::bytesPerPixel;
            png_byte *out = row.data() + std::size_t(x) * LaunchPixels::bytesPerPixel;
            out[0] = pixel[2];
            out[1] = pixel[1];
            out[2] = pixel[0];
            out[3] = pixel[3];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

LaunchPixels RgbaPngFile::read(const QString &path, std::size_t byteCeiling)
{
    std::FILE *stream = std::fopen(path.toUtf8().constData(), "rb");
    if (!stream)
        throw PngFileError("Cannot open PNG file " + path.toStdString());
    struct Closer
    {
        std::FILE *stream;
        ~Closer() { std::fclose(stream); }
    } closer {stream};
    return read(stream, path, byteCeiling);
}

LaunchPixels RgbaPngFile::read(std::FILE *stream, const QString &name, std::size_t byteCeiling)
{
    ReadState state;
    state.byteCeiling = byteCeiling;
    LaunchPixels pixels;
    std::vector<png_byte> rows;
    if (!decode(stream, state, pixels, rows))
        throw PngFileError("Cannot read PNG file " + name.toStdString() + ": " + state.error);
    return pixels;
}

void RgbaPngFile::write(const QString &path, const LaunchPixels &pixels)
{
    if (pixels.isEmpty())
        throw PngFileError("No pixels to write to " + path.toStdString());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw PngFileError("Cannot create PNG file " + path.toStdString() + ": "
                           + file.errorString().toStdString());
    WriteState state;
    state.file = &file;
    std::vector<png_byte> row(std::size_t(pixels.stride()));
    if (!encode(state, pixels, row))
        throw PngFileError("Cannot write PNG file " + path.toStdString() + ": " + state.error);
    if (!file.commit())
        throw PngFileError("Cannot write PNG file " + path.toStdString() + ": "
                           + file.errorString().toStdString());
}
