/*
 * Builds a TIFF area byte by byte in a growable vector. The constructor writes the header. The add
 * methods append a directory, raw bytes or longs at the current end and return that offset. put16
 * and put32 can patch any earlier offset. Every write goes through putBytes, which zero-fills the
 * vector as it grows and orders bytes by the block's byte order, so a directory can hold an offset
 * to data added later. The static helpers give entry and link positions for such patches.
 */
#include "tests/model/TiffBlockBuilder.h"

namespace exiftest {

namespace {

// Bytes per component by format code 0..12.
const int componentSize[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// A value that fits in four bytes is stored in the entry (one- and two-byte numbers at the start
// of the field); a larger one is an offset.
int valueFieldBytes(std::uint16_t format, std::uint32_t count)
{
    // Format codes above 12 count as four-byte components. Example: format 3 (two bytes) with
    // count 3 gives 6 bytes, more than 4, so the field holds a four-byte offset.
    const std::uint64_t size = format <= 12 ? componentSize[format] : 4;
    if (size * count > 4)
        return 4;
    // A fitting value is written at the width of one component: format 3 with count 1 writes two
    // bytes. Format 0 has size 0 and falls through to 4.
    return size == 1 || size == 2 ? int(size) : 4;
}

} // namespace

TiffBlockBuilder::TiffBlockBuilder(ByteOrder order, std::uint32_t firstDirectory) : order_(order)
{
    // order_ is set in the initializer, so the header writes below already use this byte order.
    const std::uint8_t mark = order == ByteOrder::Intel ? 'I' : 'M';
    bytes_ = {mark, mark};
    // Writing at offsets 2 and 4 grows the block to 8 bytes, so the first add call returns 8, the
    // default firstDirectory.
    put16(2, 0x2A);
    put32(4, firstDirectory);
}

std::uint32_t TiffBlockBuilder::addDirectory(const std::vector<IfdEntry> &entries,
                                             std::uint32_t nextLink)
{
    const std::uint32_t start = size();
    put16(start, static_cast<std::uint16_t>(entries.size()));
    std::uint32_t at = start + 2;
    for (const IfdEntry &entry : entries) {
        put16(at, entry.tag);
        put16(at + 2, entry.format);
        put32(at + 4, entry.count);
        // Zeroing the whole field first leaves the unused bytes of a one- or two-byte value at
        // zero.
        put32(at + 8, 0);
        putBytes(at + 8, entry.value, valueFieldBytes(entry.format, entry.count));
        at += 12;
    }
    // Example: two entries at offset 8 put the link at 8 + 2 + 24 = 34, the same as linkAt(8, 2).
    put32(at, nextLink);
    return start;
}

std::uint32_t TiffBlockBuilder::addBytes(const std::vector<std::uint8_t> &bytes)
{
    const std::uint32_t start = size();
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return start;
}

std::uint32_t TiffBlockBuilder::addLongs(const std::vector<std::uint32_t> &values)
{
    const std::uint32_t start = size();
    for (std::uint32_t value : values)
        put32(size(), value);
    return start;
}

void TiffBlockBuilder::put16(std::uint32_t at, std::uint16_t value)
{
    putBytes(at, value, 2);
}

void TiffBlockBuilder::put32(std::uint32_t at, std::uint32_t value)
{
    putBytes(at, value, 4);
}

std::uint32_t TiffBlockBuilder::entryValueAt(std::uint32_t directory, int index)
{
    // Skips the 2-byte count, `index` entries of 12 bytes, and the 8 bytes of tag, format and
    // count. Example: directory 8, index 1 gives 30.
    return directory + 2 + 12 * static_cast<std::uint32_t>(index) + 8;
}

std::uint32_t TiffBlockBuilder::linkAt(std::uint32_t directory, int entryCount)
{
    return directory + 2 + 12 * static_cast<std::uint32_t>(entryCount);
}

std::uint32_t TiffBlockBuilder::directorySize(int entryCount)
{
    return 2 + 12 * static_cast<std::uint32_t>(entryCount) + 4;
}

void TiffBlockBuilder::putBytes(std::uint32_t at, std::uint64_t value, int count)
{
    if (bytes_.size() < std::size_t(at) + std::size_t(count))
        bytes_.resize(std::size_t(at) + std::size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        // Intel writes the lowest byte first and Motorola the highest: 0x2A as two bytes becomes
        // 2A 00 or 00 2A.
        const int shift = order_ == ByteOrder::Intel ? 8 * i : 8 * (count - 1 - i);
        bytes_[at + static_cast<std::uint32_t>(i)] = static_cast<std::uint8_t>(value >> shift);
    }
}

} // namespace exiftest
