#pragma once

#include "tests/model/TiffBlockBuilder.h"

#include <cstdint>
#include <vector>

namespace exiftest {

/// Builds the bytes of a JPEG file up to (and a little past) the start of the image data. The
/// scan data is a stand-in: the EXIF reader stops at the start of the scan.
class JpegBuilder
{
public:
    /// 0xFF 0xD8.
    JpegBuilder &startOfImage();
    /// 0xFF, `marker`, the big-endian length (contents + 2), the contents.
    JpegBuilder &section(std::uint8_t marker, const std::vector<std::uint8_t> &contents);
    /// An APP0 JFIF header, as most writers put first.
    JpegBuilder &jfif();
    /// An APP1 section holding "Exif\0\0" and the TIFF area.
    JpegBuilder &exif(const TiffBlockBuilder &block);
    /// A baseline frame header (SOF0) with three components.
    JpegBuilder &frame(int width, int height);
    /// A start-of-scan header, a few bytes of stand-in data and the end-of-image marker.
    JpegBuilder &startOfScan();
    /// Bytes as they are.
    JpegBuilder &raw(const std::vector<std::uint8_t> &bytes);

    const std::vector<std::uint8_t> &bytes() const { return bytes_; }

    /// A TIFF area whose main directory holds one orientation tag (format 3) and a link to a
    /// thumbnail directory without one.
    static TiffBlockBuilder orientationBlock(int orientation, ByteOrder order);
    /// A complete file: JFIF, that EXIF block, a 32 x 16 frame, the scan.
    static std::vector<std::uint8_t> withOrientation(int orientation, ByteOrder order);
    /// A complete file without EXIF.
    static std::vector<std::uint8_t> withoutExif();

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace exiftest
