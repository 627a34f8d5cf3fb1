#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace exiftest {

enum class ByteOrder { Intel, Motorola };

inline void PrintTo(ByteOrder order, std::ostream *out)
{
    *out << (order == ByteOrder::Intel ? "Intel" : "Motorola");
}

/// One 12-byte directory entry. `value` is written into the entry's last four bytes the way a
/// writer stores it: a value of more than four bytes is an offset (a 32-bit number); a smaller one
/// goes in place, one-byte formats in the first byte, two-byte formats in the first two bytes.
struct IfdEntry
{
    std::uint16_t tag = 0;
    std::uint16_t format = 0;
    std::uint32_t count = 0;
    std::uint32_t value = 0;
};

/// Builds the TIFF area of an EXIF block (everything after "Exif\0\0") byte by byte, so tests can
/// make sound blocks and damaged ones alike. Offsets count from the TIFF header, as in the block.
class TiffBlockBuilder
{
public:
    /// Writes the 8-byte header: byte order mark, 0x2A, `firstDirectory`.
    explicit TiffBlockBuilder(ByteOrder order, std::uint32_t firstDirectory = 8);

    /// Appends a directory (count, entries, link) and returns its offset.
    std::uint32_t addDirectory(const std::vector<IfdEntry> &entries, std::uint32_t nextLink = 0);
    /// Appends raw bytes and returns their offset.
    std::uint32_t addBytes(const std::vector<std::uint8_t> &bytes);
    /// Appends 32-bit numbers in the block's order and returns the offset of the first.
    std::uint32_t addLongs(const std::vector<std::uint32_t> &values);

    /// Overwrites numbers in the block's order at `at` (growing the block when needed).
    void put16(std::uint32_t at, std::uint16_t value);
    void put32(std::uint32_t at, std::uint32_t value);

    /// Where the value field of entry `index` of the directory at `directory` lies.
    static std::uint32_t entryValueAt(std::uint32_t directory, int index);
    /// Where the next-directory link of a directory with `entryCount` entries lies.
    static std::uint32_t linkAt(std::uint32_t directory, int entryCount);
    /// Bytes of a directory with its link.
    static std::uint32_t directorySize(int entryCount);

    std::uint32_t size() const { return static_cast<std::uint32_t>(bytes_.size()); }
    const std::vector<std::uint8_t> &bytes() const { return bytes_; }
    ByteOrder order() const { return order_; }

private:
    void putBytes(std::uint32_t at, std::uint64_t value, int count);

    ByteOrder order_;
    std::vector<std::uint8_t> bytes_;
};

} // namespace exiftest
