/*
 * Appends JPEG marker segments to a byte vector. Each call returns the builder, so calls chain and
 * their segments land in the file in call order. section frames any contents with a marker and a
 * length, and the named parts pass fixed contents through it. The static helpers chain these parts
 * into whole files.
 */
#include "tests/model/JpegBuilder.h"

#include <algorithm>
#include <iterator>

namespace exiftest {

JpegBuilder &JpegBuilder::startOfImage()
{
    return raw({0xFF, 0xD8});
}

JpegBuilder &JpegBuilder::section(std::uint8_t marker, const std::vector<std::uint8_t> &contents)
{
    // The length counts its own two bytes: 14 bytes of JFIF contents give 16, written as 0x00
    // 0x10.
    const std::size_t length = contents.size() + 2;
    raw({0xFF, marker, static_cast<std::uint8_t>(length >> 8),
         static_cast<std::uint8_t>(length & 0xFF)});
    return raw(contents);
}

JpegBuilder &JpegBuilder::jfif()
{
    return section(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
}

JpegBuilder &JpegBuilder::exif(const TiffBlockBuilder &block)
{
    // Sized once and filled in place: the identifier, then the TIFF area.
    const std::uint8_t identifier[] = {'E', 'x', 'i', 'f', 0, 0};
    std::vector<std::uint8_t> contents(sizeof identifier + block.bytes().size());
    const auto tiffStart
        = std::copy(std::begin(identifier), std::end(identifier), contents.begin());
    std::copy(block.bytes().begin(), block.bytes().end(), tiffStart);
    return section(0xE1, contents);
}

JpegBuilder &JpegBuilder::frame(int width, int height)
{
    // Precision 8, then height and width big-endian, then three components; the first is sampled
    // at 2 x 2 and the other two at 1 x 1.
    return section(0xC0,
                   {8, static_cast<std::uint8_t>(height >> 8),
                    static_cast<std::uint8_t>(height & 0xFF), static_cast<std::uint8_t>(width >> 8),
                    static_cast<std::uint8_t>(width & 0xFF), 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11,
                    1});
}

JpegBuilder &JpegBuilder::startOfScan()
{
    section(0xDA, {3, 1, 0, 2, 0x11, 3, 0x11, 0, 0x3F, 0});
    // After the scan header come a few data bytes, including a stuffed 0xFF 0x00 pair, and then
    // the end-of-image marker 0xFF 0xD9.
    return raw({0x12, 0x34, 0xFF, 0x00, 0x56, 0xFF, 0xD9});
}

JpegBuilder &JpegBuilder::raw(const std::vector<std::uint8_t> &bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

TiffBlockBuilder JpegBuilder::orientationBlock(int orientation, ByteOrder order)
{
    TiffBlockBuilder block(order);
    // The 8-byte TIFF header is followed by the one-entry main directory, so the second directory
    // starts right after it.
    const std::uint32_t thumbnail = 8 + TiffBlockBuilder::directorySize(1);
    block.addDirectory({{0x0112, 3, 1, static_cast<std::uint32_t>(orientation)}}, thumbnail);
    // Tag 0x0103 with value 6 is the EXIF compression tag marking a JPEG thumbnail.
    block.addDirectory({{0x0103, 3, 1, 6}});
    return block;
}

std::vector<std::uint8_t> JpegBuilder::withOrientation(int orientation, ByteOrder order)
{
    return JpegBuilder()
        .startOfImage()
        .jfif()
        .exif(orientationBlock(orientation, order))
        .frame(32, 16)
        .startOfScan()
        .bytes();
}

std::vector<std::uint8_t> JpegBuilder::withoutExif()
{
    return JpegBuilder().startOfImage().jfif().frame(32, 16).startOfScan().bytes();
}

} // namespace exiftest
