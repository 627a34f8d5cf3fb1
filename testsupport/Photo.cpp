/*
 * Loads test photographs into Photo's packed BGRA buffer, choosing the decoder by the file's
 * leading bytes: libpng's simplified API for PNG, libjpeg for JPEG. It also resamples by nearest
 * neighbour and writes PNG files. Each decoder throws std::runtime_error with the path. libjpeg's
 * error exit is turned into a longjmp back into decodeJpeg, which cleans up and then throws.
 */
#include "testsupport/Photo.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include <csetjmp>
#include <jpeglib.h>
#include <png.h>

#ifndef GLIM_TESTDATA_DIR
// Used when the build does not define the folder; the path is then relative to the working
// directory.
#define GLIM_TESTDATA_DIR "../shared/testdata"
#endif

namespace testsupport {

namespace {

std::vector<std::uint8_t> readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    // Reads the whole file. An empty file gives an empty vector, which loadPhoto rejects as
    // neither format.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

Photo decodePng(const std::vector<std::uint8_t> &bytes, const std::string &path)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    // The simplified API needs the struct zeroed and its version set before it reads the header.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw std::runtime_error("bad PNG " + path);
    // The format is set after the header is read, which asks libpng to convert any PNG to 8-bit
    // BGRA. With a packed row stride, PNG_IMAGE_SIZE is then width*height*4, e.g. 640x480 gives
    // 1228800 bytes.
    image.format = PNG_FORMAT_BGRA;
    Photo photo;
    photo.width = int(image.width);
    photo.height = int(image.height);
    photo.bgra.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, photo.bgra.data(), 0, nullptr)) {
        png_image_free(&image);
        throw std::runtime_error("bad PNG " + path);
    }
    return photo;
}

// manager comes first, so the err pointer that libjpeg holds can be cast back to the whole
// JpegError.
struct JpegError
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void onJpegError(j_common_ptr info)
{
    // error_exit must not return into libjpeg, so control jumps back to the setjmp in decodeJpeg.
    std::longjmp(reinterpret_cast<JpegError *>(info->err)->jump, 1);
}

Photo decodeJpeg(const std::vector<std::uint8_t> &bytes, const std::string &path)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = onJpegError;
    Photo photo;
    std::vector<std::uint8_t> line;
    // setjmp returns 0 when first called and 1 after onJpegError jumps back; in that case the
    // decompressor is destroyed and the error is thrown.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        throw std::runtime_error("bad JPEG " + path);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Asks for three-byte RGB output whatever colour space the file stores.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    photo.width = int(info.output_width);
    photo.height = int(info.output_height);
    photo.bgra.resize(std::size_t(photo.width) * std::size_t(photo.height) * 4);
    line.resize(std::size_t(photo.width) * 3);
    // Each scanline is read into `line` and then reordered from RGB to BGRA, with alpha set to
    // opaque.
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        JSAMPROW rows[1] = {line.data()};
        jpeg_read_scanlines(&info, rows, 1);
        std::uint8_t *out = photo.row(y);
        for (int x = 0; x < photo.width; ++x) {
            out[4 * x + 0] = line[3 * x + 2];
            out[4 * x + 1] = line[3 * x + 1];
            out[4 * x + 2] = line[3 * x + 0];
            out[4 * x + 3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return photo;
}

} // namespace

Photo loadPhoto(const std::string &path)
{
    const std::vector<std::uint8_t> bytes = readFile(path);
    // The 8-byte PNG signature, or the JPEG start-of-image marker FF D8.
    if (bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0)
        return decodePng(bytes, path);
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8)
        return decodeJpeg(bytes, path);
    throw std::runtime_error("neither PNG nor JPEG: " + path);
}

Photo loadTestPhoto(const std::string &name)
{
    return loadPhoto(std::string(GLIM_TESTDATA_DIR) + "/" + name);
}

Photo resized(const Photo &photo, int width, int height)
{
    Photo out;
    out.width = width;
    out.height = height;
    out.bgra.resize(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        // The source row is y*srcHeight/height, computed in 64 bits to avoid overflow. For a
        // 100-row source and 40 output rows, y=39 gives 3900/40 = 97, and y < height keeps sy
        // below the source height.
        const int sy = int((std::int64_t(y) * photo.height) / height);
        for (int x = 0; x < width; ++x) {
            const int sx = int((std::int64_t(x) * photo.width) / width);
            std::memcpy(out.bgra.data() + (std::size_t(y) * width + x) * 4,
                        photo.bgra.data() + (std::size_t(sy) * photo.width + sx) * 4, 4);
        }
    }
    return out;
}

void savePng(const Photo &photo, const std::string &path)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(photo.width);
    image.height = png_uint_32(photo.height);
    image.format = PNG_FORMAT_BGRA;
    // The stride is the packed 4*width and the rows are written top to bottom, in the engine's
    // BGRA order.
    if (!png_image_write_to_file(&image, path.c_str(), 0, photo.bgra.data(), photo.stride(),
                                 nullptr))
        throw std::runtime_error("cannot write " + path);
}

} // namespace testsupport
