// Writes the EXIF fuzzer's seed corpus into the folder given as the only argument. Each file name
// carries "-o<N>", the orientation the reader must find (0: none, or a read that fails); the
// corpus replay test checks it.

#include "tests/model/JpegBuilder.h"
#include "tests/model/TiffBlockBuilder.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using exiftest::ByteOrder;
using exiftest::IfdEntry;
using exiftest::JpegBuilder;
using exiftest::TiffBlockBuilder;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The offset every seed assumes for its first directory; later directories and values are placed
// at offsets counted on from it, each directory taking TiffBlockBuilder::directorySize(n) bytes
// for n entries.
constexpr std::uint32_t mainDirectory = 8;

struct Seed
{
    std::string name;
    Bytes bytes;
};

// Wraps the TIFF block in a small JPEG with a JFIF segment, the EXIF segment, a 48×32 frame and a
// start of scan, so the EXIF segment comes before the scan.
Bytes jpegWith(const TiffBlockBuilder &block)
{
    return JpegBuilder().startOfImage().jfif().exif(block).frame(48, 32).startOfScan().bytes();
}

// Orientation as a SHORT (format 3) with one value, held inline in the entry.
IfdEntry orientation(std::uint32_t value)
{
    return {0x0112, 3, 1, value};
}

// The entry's value field points just past the single one-entry directory, where the words are
// appended, so the reader must follow an offset and decode the given format; for rational-o6 the
// words 12 and 2 give 12 / 2 = 6.
Bytes withValueAfterDirectory(ByteOrder order, std::uint16_t format,
                              const std::vector<std::uint32_t> &words)
{
    TiffBlockBuilder block(order);
    block.addDirectory({{0x0112, format, 1, mainDirectory + TiffBlockBuilder::directorySize(1)}});
    block.addLongs(words);
    return jpegWith(block);
}

// The main directory holds orientation 6 and a pointer to a second directory placed right after
// it, which holds orientation 8; the name expects 8, the sub-directory's value.
Bytes exifSubDirectory()
{
    TiffBlockBuilder block(ByteOrder::Intel);
    const std::uint32_t sub = mainDirectory + TiffBlockBuilder::directorySize(2);
    block.addDirectory({{0x8769, 4, 1, sub}, orientation(6)});
    block.addDirectory({{0x9003, 2, 1, 0}, orientation(8)});
    return jpegWith(block);
}

// The interoperability directory follows the main one, and the thumbnail directory, reached
// through the main directory's next-directory offset, follows that; the expected 6 means the
// thumbnail's orientation 3 must not replace the main one.
Bytes interopAndThumbnail()
{
    TiffBlockBuilder block(ByteOrder::Motorola);
    const std::uint32_t interop = mainDirectory + TiffBlockBuilder::directorySize(2);
    const std::uint32_t thumbnail = interop + TiffBlockBuilder::directorySize(1);
    block.addDirectory({orientation(6), {0xA005, 4, 1, interop}}, thumbnail);
    block.addDirectory({{0x0001, 2, 4, 'R'}});
    block.addDirectory({orientation(3), {0x0103, 3, 1, 6}});
    return jpegWith(block);
}

// The GPS directory's two rational entries both point at the six appended longs (48/1, 8/1, 30/1);
// only the main directory's orientation 6 may count.
Bytes gps()
{
    TiffBlockBuilder block(ByteOrder::Intel);
    const std::uint32_t gpsAt = mainDirectory + TiffBlockBuilder::directorySize(2);
    const std::uint32_t coordinates = gpsAt + TiffBlockBuilder::directorySize(3);
    block.addDirectory({orientation(6), {0x8825, 4, 1, gpsAt}});
    block.addDirectory(
        {{0x0002, 5, 3, coordinates}, {0x0004, 3, 1, 7}, {0x0006, 5, 1, coordinates}});
    block.addLongs({48, 1, 8, 1, 30, 1});
    return jpegWith(block);
}

// The make string (count 6 covers the five letters and a NUL) fills the 8 bytes after the main
// directory, so the maker note starts at make + 8; its count equals one three-entry directory,
// which is what is appended there.
Bytes canonMakerNote()
{
    TiffBlockBuilder block(ByteOrder::Intel);
    const std::uint32_t make = mainDirectory + TiffBlockBuilder::directorySize(3);
    const std::uint32_t note = make + 8;
    block.addDirectory({{0x010F, 2, 6, make},
                        orientation(6),
                        {0x927C, 7, TiffBlockBuilder::directorySize(3), note}});
    block.addBytes({'C', 'a', 'n', 'o', 'n', 0, 0, 0});
    block.addDirectory({{0x0001, 3, 4, note + 60}, {0x0006, 2, 4, 'A'}, {0x0010, 13, 1, 0}});
    block.addLongs({1, 2});
    return jpegWith(block);
}

// One directory of twelve entries: orientation 1 and eleven date entries alternating between two
// tags (i = 0 gives 0x0132, i = 1 gives 0x9003), all pointing at the same 20-byte string of 19
// characters and a NUL.
Bytes elevenDates()
{
    TiffBlockBuilder block(ByteOrder::Motorola);
    const std::uint32_t text = mainDirectory + TiffBlockBuilder::directorySize(12);
    std::vector<IfdEntry> entries = {orientation(1)};
    for (int i = 0; i < 11; ++i)
        entries.push_back({std::uint16_t(i % 2 ? 0x9003 : 0x0132), 2, 20, text});
    block.addDirectory(entries);
    const std::string date = "2023:11:12 13:14:15";
    Bytes bytes(date.begin(), date.end());
    bytes.push_back(0);
    block.addBytes(bytes);
    return jpegWith(block);
}

// Two EXIF segments, 3 in Intel order then 6 in Motorola order; the name expects 6, the later
// segment's value.
Bytes twoBlocks()
{
    return JpegBuilder()
        .startOfImage()
        .exif(JpegBuilder::orientationBlock(3, ByteOrder::Intel))
        .exif(JpegBuilder::orientationBlock(6, ByteOrder::Motorola))
        .frame(48, 32)
        .startOfScan()
        .bytes();
}

// Drops the segment's leading 0xFF and puts six 0xFF bytes before the rest, so its marker follows
// a run of fill bytes the reader must skip to reach orientation 2.
Bytes padded()
{
    Bytes section = JpegBuilder().exif(JpegBuilder::orientationBlock(2, ByteOrder::Intel)).bytes();
    section.erase(section.begin());
    return JpegBuilder()
        .startOfImage()
        .raw(Bytes(6, 0xFF))
        .raw(section)
        .frame(48, 32)
        .startOfScan()
        .bytes();
}

// Five one-entry directories, each linked by its next-directory offset to the one placed right
// after it, then a sixth holding orientation 5; the name expects 0, so a chain this deep must end
// the read before the orientation.
Bytes deepChain()
{
    TiffBlockBuilder block(ByteOrder::Intel);
    std::uint32_t at = mainDirectory;
    for (int level = 0; level < 5; ++level) {
        at += TiffBlockBuilder::directorySize(1);
        block.addDirectory({{0x010E, 2, 1, 0}}, at);
    }
    block.addDirectory({orientation(5)});
    return jpegWith(block);
}

// Both the EXIF pointer and the next-directory offset lead back to the directory itself; the name
// expects 5, so the loop must stop the walk without losing the orientation already read.
Bytes selfLink()
{
    TiffBlockBuilder block(ByteOrder::Motorola);
    block.addDirectory({orientation(5), {0x8769, 4, 1, mainDirectory}}, mainDirectory);
    return jpegWith(block);
}

Bytes oversizedDirectory()
{
    TiffBlockBuilder broken(ByteOrder::Intel);
    broken.addDirectory({orientation(3)});
    // Overwrites the directory's entry count with 400, far more entries than the block holds; the
    // name expects 6, the value of the second, intact segment.
    broken.put16(mainDirectory, 400);
    return JpegBuilder()
        .startOfImage()
        .exif(broken)
        .exif(JpegBuilder::orientationBlock(6, ByteOrder::Intel))
        .frame(48, 32)
        .startOfScan()
        .bytes();
}

Bytes farPointers()
{
    TiffBlockBuilder block(ByteOrder::Motorola, 0x10);
    block.addBytes(Bytes(8, 0));
    // Offsets near the top of the 32-bit range, a huge byte count and a far next-directory offset
    // must all be refused without wrapping, while the inline orientation 4 still counts.
    block.addDirectory({{0x8769, 4, 1, 0xFFFFFFF0},
                        {0x0112, 5, 1, 0xFFFFFFFC},
                        orientation(4),
                        {0x8825, 4, 1, 0x80000000},
                        {0x9286, 7, 0x40000001, 0x20}},
                       0xFFFFFF00);
    return jpegWith(block);
}

Bytes truncatedInsideExif()
{
    Bytes bytes = JpegBuilder::withOrientation(6, ByteOrder::Intel);
    // Keeps only the first 44 bytes, ending inside the EXIF segment.
    bytes.resize(44);
    return bytes;
}

Bytes endBeforeScan()
{
    return JpegBuilder()
        .startOfImage()
        .exif(JpegBuilder::orientationBlock(6, ByteOrder::Intel))
        .raw({0xFF, 0xD9, 0x00, 0x02})
        .bytes();
}

// Names must keep their -o<N> part, since the replay test reads the expected orientation from it.
std::vector<Seed> seeds()
{
    std::vector<Seed> all;
    // Values 1 to 8 in both byte orders give sixteen well-formed files.
    for (int value = 1; value <= 8; ++value) {
        const std::string o = "orientation-o" + std::to_string(value);
        all.push_back({o + "-intel.jpg", JpegBuilder::withOrientation(value, ByteOrder::Intel)});
        all.push_back(
            {o + "-motorola.jpg", JpegBuilder::withOrientation(value, ByteOrder::Motorola)});
    }
    all.push_back({"plain-o0.jpg", JpegBuilder::withoutExif()});
    {
        TiffBlockBuilder block(ByteOrder::Motorola);
        // Orientation stored as a LONG (format 4), expected to read as 6.
        block.addDirectory({{0x0112, 4, 1, 6}});
        all.push_back({"long-format-o6.jpg", jpegWith(block)});
    }
    all.push_back({"rational-o6.jpg", withValueAfterDirectory(ByteOrder::Intel, 5, {12, 2})});
    all.push_back(
        {"double-o3.jpg", withValueAfterDirectory(ByteOrder::Motorola, 12, {0x40080000, 0})});
    {
        TiffBlockBuilder block(ByteOrder::Intel);
        block.addDirectory({{0x0112, 11, 1, 0x40C00000}}); // 6.0f
        all.push_back({"float-o6.jpg", jpegWith(block)});
    }
    {
        TiffBlockBuilder block(ByteOrder::Intel);
        // Orientation written as ASCII text, which the name expects to give 0.
        block.addDirectory({{0x0112, 2, 2, '6'}});
        all.push_back({"ascii-o0.jpg", jpegWith(block)});
    }
    {
        TiffBlockBuilder block(ByteOrder::Motorola);
        // Value 9 lies outside 1 to 8, so the name expects 0.
        block.addDirectory({orientation(9)});
        all.push_back({"undefined-value-o0.jpg", jpegWith(block)});
    }
    all.push_back({"exif-subdirectory-o8.jpg", exifSubDirectory()});
    all.push_back({"interop-thumbnail-o6.jpg", interopAndThumbnail()});
    all.push_back({"gps-o6.jpg", gps()});
    all.push_back({"canon-makernote-o6.jpg", canonMakerNote()});
    all.push_back({"dates-o1.jpg", elevenDates()});
    all.push_back({"two-blocks-o6.jpg", twoBlocks()});
    all.push_back({"padding-o2.jpg", padded()});
    all.push_back({"deep-chain-o0.jpg", deepChain()});
    all.push_back({"self-link-o5.jpg", selfLink()});
    all.push_back({"oversized-directory-o6.jpg", oversizedDirectory()});
    all.push_back({"far-pointers-o4.jpg", farPointers()});
    all.push_back({"truncated-o0.jpg", truncatedInsideExif()});
    all.push_back({"end-before-scan-o0.jpg", endBeforeScan()});
    // A PNG signature and IHDR chunk header instead of a JPEG.
    all.push_back({"not-jpeg-o0.png",
                   {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D',
                    'R',  0,   0,   0,   1,    0,    0,    0,    1, 8, 6, 0,    0,   0}});
    return all;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    for (const Seed &seed : seeds()) {
        const std::string path = std::string(argv[1]) + "/" + seed.name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(seed.bytes.data()),
                  static_cast<std::streamsize>(seed.bytes.size()));
        // Checked after the write, so a failed open or a failed write stops the run with exit code
        // 1, leaving the files already written.
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
