/*
 * Tests ExifReader, which scans a JPEG's sections, walks the directories of each EXIF TIFF block
 * and records orientation, frame size, camera make and a date-field count, reporting each problem
 * as a text line through a callback. JpegBuilder and TiffBlockBuilder assemble every input byte by
 * byte, so each test places one fault at a known offset and checks both the result and the exact
 * lines reported. The fixture collects lines, clears them before each read and reads from memory
 * under the name "photo.jpg". The rules covered are: a broken JPEG structure fails with
 * orientation 0, a damaged EXIF block still reads true with warnings, and offsets, counts, nesting
 * depth and total work are all bounded.
 */
#include "model/ExifReader.h"
#include "tests/model/JpegBuilder.h"
#include "tests/model/TiffBlockBuilder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

using exiftest::ByteOrder;
using exiftest::IfdEntry;
using exiftest::JpegBuilder;
using exiftest::TiffBlockBuilder;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// The orientation tag and format codes 3 (unsigned short) and 4 (unsigned long), as the TIFF
// format numbers them.
constexpr std::uint16_t tagOrientation = 0x0112;
constexpr std::uint16_t formatShort = 3;
constexpr std::uint16_t formatLong = 4;

// The main directory of a block starts right after the 8-byte header.
constexpr std::uint32_t mainDirectory = 8;

Bytes jpegWith(const TiffBlockBuilder &block)
{
    // Wraps the block in a complete small JPEG: start of image, JFIF, the EXIF APP1, a 32 x 16
    // frame and a scan header. The truncation test shows that the scan header is what lets the
    // read succeed.
    return JpegBuilder().startOfImage().jfif().exif(block).frame(32, 16).startOfScan().bytes();
}

IfdEntry orientationEntry(std::uint32_t value)
{
    // A count of one short, so the value sits inline in the entry's 4-byte value field.
    return {tagOrientation, formatShort, 1, value};
}

std::string warning(const std::string &message)
{
    // Problems inside an EXIF block carry this prefix. Section-scan errors use "Error : " instead,
    // and the closing "Not JPEG" line has no prefix.
    return "Nonfatal Error : " + message;
}

std::uint32_t floatBits(float value)
{
    // memcpy copies the float's bit pattern, so the value can be stored inline as an entry's
    // 4-byte value.
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

const char *orderName(ByteOrder order)
{
    return order == ByteOrder::Intel ? "Intel" : "Motorola";
}

} // namespace

class ExifReaderTest : public ::testing::Test
{
protected:
    // Only the collected lines are cleared here. A zero orientation after a read relies on the
    // reader resetting its own record, which ReadingAgainStartsFromAClearedRecord checks.
    bool read(const Bytes &bytes)
    {
        lines.clear();
        return reader.readExifFromMemory(bytes.data(), bytes.size(), "photo.jpg");
    }

    int count(const std::string &line) const
    {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    Lines lines;
    // lines is declared first, so it is constructed before the reader whose callback appends to
    // it.
    ExifReader reader {[this](const std::string &line) { lines.push_back(line); }};
};

// --- Orientation in both byte orders -------------------------------------------------------------

class ExifOrientationTest : public ExifReaderTest,
                            public ::testing::WithParamInterface<std::tuple<int, ByteOrder>>
{
};

TEST_P(ExifOrientationTest, ReadsTheOrientationFromMemoryAndFromAFile)
{
    // Each value from 1 to 8 in both byte orders must read the same from memory and from a file,
    // with no lines reported.
    const auto [orientation, order] = GetParam();
    const Bytes jpeg = JpegBuilder::withOrientation(orientation, order);

    EXPECT_TRUE(read(jpeg));
    EXPECT_EQ(reader.orientation(), orientation);
    EXPECT_EQ(lines, Lines());

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("oriented.jpg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char *>(jpeg.data()), qint64(jpeg.size()));
    file.close();
    lines.clear();
    // encodeName gives the 8-bit form of the path that the char-based file reader opens.
    EXPECT_TRUE(reader.readExifFromFile(QFile::encodeName(path).constData()));
    EXPECT_EQ(reader.orientation(), orientation);
    EXPECT_EQ(lines, Lines());
}

INSTANTIATE_TEST_SUITE_P(AllValues, ExifOrientationTest,
                         ::testing::Combine(::testing::Range(1, 9),
                                            ::testing::Values(ByteOrder::Intel,
                                                              ByteOrder::Motorola)),
                         [](const auto &info) {
                             return std::string(orderName(std::get<1>(info.param)))
                                 + std::to_string(std::get<0>(info.param));
                         });

// --- Files that yield no orientation -------------------------------------------------------------

TEST_F(ExifReaderTest, JpegWithoutExifReadsWithoutOrientation)
{
    // A JPEG without EXIF is still a successful read; it simply has no orientation.
    EXPECT_TRUE(read(JpegBuilder::withoutExif()));
    EXPECT_EQ(reader.orientation(), 0);
    EXPECT_EQ(lines, Lines());
}

TEST_F(ExifReaderTest, OtherFormatsAreNotJpeg)
{
    // A PNG signature and header start, a BMP header, a lone 0xFF, an end-of-image marker with no
    // start, and empty input. Each fails with only the "Not JPEG" line.
    const std::vector<Bytes> others = {
        {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R'},
        {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0},
        {0xFF},
        {0xFF, 0xD9},
        {},
    };
    for (const Bytes &bytes : others) {
        // The cases differ in size (16, 14, 1, 2 and 0 bytes), so the size identifies each one in
        // the trace.
        SCOPED_TRACE(bytes.size());
        EXPECT_FALSE(read(bytes));
        EXPECT_EQ(reader.orientation(), 0);
        EXPECT_EQ(lines, Lines({"Not JPEG: photo.jpg"}));
    }
}

TEST_F(ExifReaderTest, MissingFileCannotBeOpened)
{
    QTemporaryDir folder;
    const std::string path = QFile::encodeName(folder.filePath("absent.jpg")).toStdString();
    EXPECT_FALSE(reader.readExifFromFile(path.c_str()));
    EXPECT_EQ(reader.orientation(), 0);
    // The open failure message quotes the path exactly as it was given.
    EXPECT_EQ(lines, Lines({"can't open '" + path + "'"}));
}

TEST_F(ExifReaderTest, ReadingAgainStartsFromAClearedRecord)
{
    EXPECT_TRUE(read(JpegBuilder::withOrientation(3, ByteOrder::Intel)));
    EXPECT_EQ(reader.orientation(), 3);
    EXPECT_TRUE(read(JpegBuilder::withOrientation(6, ByteOrder::Motorola)));
    EXPECT_EQ(reader.orientation(), 6);
    // The earlier value 6 does not survive a read that finds no orientation.
    EXPECT_TRUE(read(JpegBuilder::withoutExif()));
    EXPECT_EQ(reader.orientation(), 0);
}

// --- The section scan ----------------------------------------------------------------------------

TEST_F(ExifReaderTest, EveryTruncationBeforeTheScanHeaderEndFailsWithoutOrientation)
{
    const Bytes full = JpegBuilder::withOrientation(6, ByteOrder::Intel);
    // The scan header is the section after the frame; the read succeeds once it is complete.
    const Bytes scanMarker = {0xFF, 0xDA};
    const auto scan = std::search(full.begin(), full.end(), scanMarker.begin(), scanMarker.end());
    ASSERT_NE(scan, full.end());
    // The read needs the two-byte scan marker and the 12 bytes after it. Every shorter prefix,
    // down to the empty one, must fail with orientation 0.
    const std::size_t scanHeaderEnd = std::size_t(scan - full.begin()) + 2 + 12;

    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        const Bytes truncated(full.begin(), full.begin() + std::ptrdiff_t(cut));
        // cut stays below the full size, so the loop tries every proper prefix, and each one past
        // the scan header must still read orientation 6.
        const bool complete = cut >= scanHeaderEnd;
        EXPECT_EQ(read(truncated), complete);
        EXPECT_EQ(reader.orientation(), complete ? 6 : 0);
        if (!complete) {
            EXPECT_EQ(lines.back(), "Not JPEG: photo.jpg");
        }
    }
}

TEST_F(ExifReaderTest, TruncationMessagesTellWhereTheFileEnded)
{
    const Bytes full = JpegBuilder::withOrientation(6, ByteOrder::Intel);
    // SOI (2) + JFIF section (18) + APP1 header: the file ends inside the EXIF section.
    const Bytes insideSection(full.begin(), full.begin() + 30);
    EXPECT_FALSE(read(insideSection));
    // The section-level error comes first, then the closing "Not JPEG" line.
    EXPECT_EQ(lines, Lines({"Error : Premature end of file?", "Not JPEG: photo.jpg"}));

    // Complete sections, but no scan.
    const Bytes noScan = JpegBuilder()
                             .startOfImage()
                             .exif(JpegBuilder::orientationBlock(6, ByteOrder::Intel))
                             .frame(32, 16)
                             .bytes();
    EXPECT_FALSE(read(noScan));
    EXPECT_EQ(reader.orientation(), 0);
    // Sections that are complete but end where a scan should follow are reported as an invalid
    // marker, not as a premature end.
    EXPECT_EQ(lines, Lines({"Error : invalid marker", "Not JPEG: photo.jpg"}));
}

TEST_F(ExifReaderTest, EndOfImageBeforeTheScanMeansNoImage)
{
    const Bytes jpeg = JpegBuilder()
                           .startOfImage()
                           .exif(JpegBuilder::orientationBlock(6, ByteOrder::Intel))
                           .raw({0xFF, 0xD9, 0x00, 0x02})
                           .bytes();
    // An end-of-image marker ahead of any scan gives "No image in jpeg!", and the two bytes after
    // it do not change that.
    EXPECT_FALSE(read(jpeg));
    EXPECT_EQ(reader.orientation(), 0);
    EXPECT_EQ(lines, Lines({"No image in jpeg!", "Not JPEG: photo.jpg"}));
}

TEST_F(ExifReaderTest, LengthBelowTwoIsAnInvalidMarker)
{
    // A section's length counts its own two length bytes, so 0 or 1 cannot describe a section.
    for (std::uint8_t length : {0, 1}) {
        EXPECT_FALSE(read(JpegBuilder().startOfImage().raw({0xFF, 0xE0, 0x00, length}).bytes()));
        EXPECT_EQ(lines, Lines({"Error : invalid marker", "Not JPEG: photo.jpg"}));
    }
}

TEST_F(ExifReaderTest, SixPaddingBytesAreAcceptedAndSevenAreNot)
{
    // The EXIF section without its leading 0xFF: the padding supplies every 0xFF before the code.
    Bytes exifSection
        = JpegBuilder().exif(JpegBuilder::orientationBlock(8, ByteOrder::Motorola)).bytes();
    // Dropping the first byte leaves the marker code, so the run of p 0xFF bytes written just
    // before it supplies the marker prefix.
    exifSection.erase(exifSection.begin());
    for (int padding : {1, 2, 6, 7, 8}) {
        SCOPED_TRACE(padding);
        const Bytes jpeg = JpegBuilder()
                               .startOfImage()
                               .raw(Bytes(std::size_t(padding), 0xFF))
                               .raw(exifSection)
                               .frame(32, 16)
                               .startOfScan()
                               .bytes();
        // With p bytes of 0xFF before the code, 1 to 6 are accepted and 7 or 8 fail the whole
        // read.
        const bool accepted = padding <= 6;
        EXPECT_EQ(read(jpeg), accepted);
        EXPECT_EQ(reader.orientation(), accepted ? 8 : 0);
        if (!accepted) {
            EXPECT_EQ(lines, Lines({"too many padding bytes", "Not JPEG: photo.jpg"}));
        }
    }
}

TEST_F(ExifReaderTest, FrameHeaderGivesTheStoredSize)
{
    EXPECT_TRUE(read(JpegBuilder().startOfImage().frame(640, 427).startOfScan().bytes()));
    // Width and height come from the frame header; the three components are those the builder's
    // frame writes.
    EXPECT_EQ(reader.imageInfo().width, 640);
    EXPECT_EQ(reader.imageInfo().height, 427);
    EXPECT_EQ(reader.imageInfo().components, 3);
}

TEST_F(ExifReaderTest, OtherApp1SectionsAreIgnored)
{
    const std::string xmp = "http://ns.adobe.com/xap/1.0/";
    const Bytes jpeg = JpegBuilder()
                           .startOfImage()
                           .section(0xE1, Bytes(xmp.begin(), xmp.end()))
                           .section(0xE1, {'E', 'x'})
                           .frame(32, 16)
                           .startOfScan()
                           .bytes();
    // Two APP1 sections that do not hold the EXIF signature (one of them too short to hold it) are
    // skipped without any lines.
    EXPECT_TRUE(read(jpeg));
    EXPECT_EQ(reader.orientation(), 0);
    EXPECT_EQ(lines, Lines());
}

// --- EXIF header ---------------------------------------------------------------------------------

TEST_F(ExifReaderTest, DamagedHeadersAreReportedAndSkipped)
{
    // The TIFF bytes of a valid orientation-6 block go after hand-made APP1 prefixes, so each case
    // breaks exactly one part of the header.
    const Bytes tiff = JpegBuilder::orientationBlock(6, ByteOrder::Intel).bytes();
    auto app1 = [&](Bytes prefix, Bytes tail) {
        prefix.insert(prefix.end(), tail.begin(), tail.end());
        return JpegBuilder()
            .startOfImage()
            .section(0xE1, prefix)
            .frame(32, 16)
            .startOfScan()
            .bytes();
    };
    Bytes badOrder = tiff;
    // The order mark becomes "IM", mixing the two byte orders.
    badOrder[1] = 'M';
    Bytes badMagic = tiff;
    // Byte 2 is the low byte of the TIFF magic 42 (0x2A) in Intel order, so 0x2B makes it 43.
    badMagic[2] = 0x2B;

    const struct
    {
        const char *name;
        Bytes jpeg;
        std::string message;
    } cases[] = {
        {"no zero bytes", app1({'E', 'x', 'i', 'f', 'X', 'Y'}, tiff), "Incorrect Exif header"},
        {"signature only", app1({'E', 'x', 'i', 'f'}, {}), "Incorrect Exif header"},
        {"mixed order mark", app1({'E', 'x', 'i', 'f', 0, 0}, badOrder),
         "Invalid Exif alignment marker."},
        {"no TIFF header", app1({'E', 'x', 'i', 'f', 0, 0}, {}), "Invalid Exif alignment marker."},
        {"wrong magic", app1({'E', 'x', 'i', 'f', 0, 0}, badMagic), "Invalid Exif start (1)"},
        {"header cut short", app1({'E', 'x', 'i', 'f', 0, 0}, {'I', 'I', 0x2A, 0, 8}),
         "Invalid Exif start (1)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A bad EXIF header does not fail the JPEG read. The block is skipped, with one warning
        // and no orientation.
        EXPECT_TRUE(read(c.jpeg));
        EXPECT_EQ(reader.orientation(), 0);
        EXPECT_EQ(lines, Lines({warning(c.message)}));
    }
}

TEST_F(ExifReaderTest, UnusualFirstDirectoryOffsetIsFollowedWithAWarning)
{
    // The block's first directory sits at offset 20 instead of 8, and 12 filler bytes cover the
    // gap. The directory is still read, with one warning.
    TiffBlockBuilder block(ByteOrder::Motorola, 20);
    block.addBytes(Bytes(12, 0));
    block.addDirectory({orientationEntry(5)});
    EXPECT_TRUE(read(jpegWith(block)));
    EXPECT_EQ(reader.orientation(), 5);
    EXPECT_EQ(lines, Lines({warning("Suspicious offset of first IFD value")}));
}

TEST_F(ExifReaderTest, FirstDirectoryOutsideTheBlockIsAnIllegalLink)
{
    // Offsets near the top of the 32-bit range, with the sign bit set, and plainly past the end
    // each give both warnings and no orientation.
    for (std::uint32_t first : {0xFFFFFFF8u, 0x80000000u, 1000u}) {
        SCOPED_TRACE(first);
        TiffBlockBuilder block(ByteOrder::Intel, first);
        block.addDirectory({orientationEntry(5)});
        EXPECT_TRUE(read(jpegWith(block)));
        EXPECT_EQ(reader.orientation(), 0);
        EXPECT_EQ(lines,
                  Lines({warning("Suspicious offset of first IFD value"),
                         warning("Illegal subdirectory link")}));
    }
}

// --- Value formats -------------------------------------------------------------------------------

TEST_F(ExifReaderTest, OrientationValueConvertsByFormat)
{
    struct Case
    {
        const char *name;
        std::uint16_t format;
        std::uint32_t inlineValue;
        // 32-bit words stored after the directory (the entry then points at them), most
        // significant first for a double.
        std::vector<std::uint32_t> stored;
        int orientation;
        Lines messages;
    };
    // Every numeric format converts to an int by truncating: 12/2 and -12/-2 give 6, and 6.9f
    // gives 6. The double 3.0 gives 3, and a short 0xFFFF read as signed is -1. Huge values clamp
    // to the int limits before the range check rejects them. A zero denominator and NaN give 0
    // without a warning, while ASCII, undefined and format 0 are refused as illegal formats.
    const std::vector<Case> cases = {
        {"unsigned byte", 1, 6, {}, 6, {}},
        {"unsigned short", 3, 7, {}, 7, {}},
        {"unsigned long", 4, 6, {}, 6, {}},
        {"signed byte", 6, 2, {}, 2, {}},
        {"signed short", 8, 4, {}, 4, {}},
        {"signed long", 9, 8, {}, 8, {}},
        {"unsigned rational", 5, 0, {12, 2}, 6, {}},
        {"signed rational", 10, 0, {std::uint32_t(-12), std::uint32_t(-2)}, 6, {}},
        {"zero denominator", 5, 0, {6, 0}, 0, {}},
        {"single float", 11, floatBits(6.9f), {}, 6, {}},
        {"double float", 12, 0, {0x40080000, 0}, 3, {}},
        {"ascii", 2, '6', {}, 0, {warning("Illegal format code 2")}},
        {"undefined", 7, 6, {}, 0, {warning("Illegal format code 7")}},
        {"format zero", 0, 6, {}, 0, {warning("Illegal format code 0")}},
        {"value nine", 3, 9, {}, 0, {warning("Undefined rotation value 9")}},
        {"negative", 8, 0xFFFF, {}, 0, {warning("Undefined rotation value -1")}},
        {"huge float",
         11,
         floatBits(1e30f),
         {},
         0,
         {warning("Undefined rotation value 2147483647")}},
        {"huge negative double",
         12,
         0,
         {0xC6300000, 0},
         0,
         {warning("Undefined rotation value -2147483648")}},
        {"not a number", 11, 0x7FC00000, {}, 0, {}},
    };
    for (ByteOrder order : {ByteOrder::Intel, ByteOrder::Motorola}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + orderName(order));
            TiffBlockBuilder block(order);
            std::uint32_t value = c.inlineValue;
            if (!c.stored.empty()) {
                std::vector<std::uint32_t> words = c.stored;
                // A double is read as one 8-byte value, so in Intel order its less significant
                // word comes first. A rational's two longs keep their order in both byte orders.
                if (c.format == 12 && order == ByteOrder::Intel)
                    std::reverse(words.begin(), words.end());
                // Values that do not fit the 4-byte field go right after the one-entry directory,
                // at 8 + 18 = 26, and the entry holds that offset.
                value = mainDirectory + TiffBlockBuilder::directorySize(1);
                block.addDirectory({{tagOrientation, c.format, 1, value}});
                block.addLongs(words);
            } else {
                block.addDirectory({{tagOrientation, c.format, 1, value}});
            }
            EXPECT_TRUE(read(jpegWith(block)));
            EXPECT_EQ(reader.orientation(), c.orientation);
            EXPECT_EQ(lines, c.messages);
        }
    }
}

TEST_F(ExifReaderTest, BadEntriesAreSkippedAndDoNotCount)
{
    struct Case
    {
        const char *name;
        IfdEntry bad;
        std::string message;
    };
    // The count 65537 exceeds the component limit. The count 65536 passes that check, but its
    // 131072 bytes of shorts do not fit in the block, so the value pointer is refused. The
    // two-entry block is 38 bytes, so an 8-byte rational at offset 40 lies past its end.
    const std::vector<Case> cases = {
        {"format 13", {tagOrientation, 13, 1, 3}, "Illegal number format 13 for tag 0112"},
        {"format 0xFFFF",
         {tagOrientation, 0xFFFF, 1, 3},
         "Illegal number format 65535 for tag 0112"},
        {"65537 components",
         {tagOrientation, formatShort, 65537, 3},
         "Illegal number of components 65537 for tag 0112"},
        // Four bytes per component: 0x40000001 of them would wrap to 4 bytes in 32 bits.
        {"count that wraps",
         {tagOrientation, formatLong, 0x40000001, 3},
         "Illegal number of components 1073741825 for tag 0112"},
        {"count with sign bit",
         {tagOrientation, formatShort, 0x80000001, 3},
         "Illegal number of components 2147483649 for tag 0112"},
        {"65536 components",
         {tagOrientation, formatShort, 65536, 30},
         "Illegal value pointer for tag 0112"},
        // Offsets with the sign bit set lie far beyond the block, not before it.
        {"offset -8", {tagOrientation, 5, 1, 0xFFFFFFF8}, "Illegal value pointer for tag 0112"},
        // Offset plus size would wrap to 7 in 32 bits.
        {"offset that wraps",
         {tagOrientation, 5, 1, 0xFFFFFFFF},
         "Illegal value pointer for tag 0112"},
        {"offset past the end", {tagOrientation, 5, 1, 40}, "Illegal value pointer for tag 0112"},
    };
    for (ByteOrder order : {ByteOrder::Intel, ByteOrder::Motorola}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + orderName(order));
            TiffBlockBuilder block(order);
            // The bad entry comes before a valid orientation entry. It costs one warning, and the
            // entry after it still gives 6.
            block.addDirectory({c.bad, orientationEntry(6)});
            EXPECT_TRUE(read(jpegWith(block)));
            EXPECT_EQ(reader.orientation(), 6);
            EXPECT_EQ(lines, Lines({warning(c.message)}));
        }
    }
}

TEST_F(ExifReaderTest, ValueEndingExactlyAtTheBlockEndIsRead)
{
    TiffBlockBuilder block(ByteOrder::Intel);
    // A rational at 26 ends at 34, exactly the block end, and 16/2 gives 8. With only 7 bytes
    // written the block ends at 33, so the same pointer runs past it.
    const std::uint32_t stored = mainDirectory + TiffBlockBuilder::directorySize(1);
    block.addDirectory({{tagOrientation, 5, 1, stored}});
    block.addLongs({16, 2});
    EXPECT_TRUE(read(jpegWith(block)));
    EXPECT_EQ(reader.orientation(), 8);

    // One byte short: the same pointer now runs past the end.
    TiffBlockBuilder shorter(ByteOrder::Intel);
    shorter.addDirectory({{tagOrientation, 5, 1, stored}});
    shorter.addBytes({0, 0, 0, 16, 0, 0, 0});
    EXPECT_TRUE(read(jpegWith(shorter)));
    EXPECT_EQ(reader.orientation(), 0);
    EXPECT_EQ(lines, Lines({warning("Illegal value pointer for tag 0112")}));
}

// --- Directory sizes and links -------------------------------------------------------------------

TEST_F(ExifReaderTest, DirectoryMayEndAtTheBlockEndOrTwoBytesBefore)
{
    // One entry: the directory ends at 22, its link at 26.
    const struct
    {
        std::size_t blockSize;
        bool accepted;
    } cases[] = {{21, false}, {22, true}, {23, false}, {24, true}, {25, false}, {26, true}};
    // Block sizes 22, 24 and 26 are accepted; the odd sizes 21, 23 and 25 are refused with one
    // warning and no orientation. The extra bytes are zero-filled by the resize.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.blockSize);
        TiffBlockBuilder block(ByteOrder::Motorola);
        block.addDirectory({orientationEntry(7)});
        Bytes tiff = block.bytes();
        tiff.resize(c.blockSize, 0);
        Bytes contents = {'E', 'x', 'i', 'f', 0, 0};
        contents.insert(contents.end(), tiff.begin(), tiff.end());
        EXPECT_TRUE(read(JpegBuilder()
                             .startOfImage()
                             .section(0xE1, contents)
                             .frame(32, 16)
                             .startOfScan()
                             .bytes()));
        EXPECT_EQ(reader.orientation(), c.accepted ? 7 : 0);
        EXPECT_EQ(lines, c.accepted ? Lines() : Lines({warning("Illegally sized directory")}));
    }
}

TEST_F(ExifReaderTest, OversizedDirectoryDoesNotStopLaterSections)
{
    TiffBlockBuilder broken(ByteOrder::Intel);
    broken.addDirectory({orientationEntry(3)});
    // put16 overwrites the directory's entry count at offset 8. The 500 entries claimed do not
    // fit, so this block yields nothing, but the next EXIF section is still read.
    broken.put16(mainDirectory, 500); // claims 500 entries
    const Bytes jpeg = JpegBuilder()
                           .startOfImage()
                           .exif(broken)
                           .exif(JpegBuilder::orientationBlock(6, ByteOrder::Motorola))
                           .frame(32, 16)
                           .startOfScan()
                           .bytes();
    EXPECT_TRUE(read(jpeg));
    EXPECT_EQ(reader.orientation(), 6);
    EXPECT_EQ(lines, Lines({warning("Illegally sized directory")}));
}

TEST_F(ExifReaderTest, NextLinkJustPastTheEndIsIgnoredQuietly)
{
    // Block size 26 (one directory with its link).
    const struct
    {
        std::uint32_t link;
        Lines messages;
    } cases[] = {
        {25, {warning("Illegal subdirectory link")}}, // inside, but no room for a count
        {26, {}},
        {45, {}},
        {46, {warning("Illegal subdirectory link")}},
        {0xFFFFFFF0, {warning("Illegal subdirectory link")}},
    };
    // In a 26-byte block, links from 26 to 45 are dropped without a line. Link 25 leaves no room
    // for a two-byte count, and 46 and beyond warn.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        TiffBlockBuilder block(ByteOrder::Intel);
        block.addDirectory({orientationEntry(2)}, c.link);
        EXPECT_TRUE(read(jpegWith(block)));
        EXPECT_EQ(reader.orientation(), 2);
        EXPECT_EQ(lines, c.messages);
    }
}

TEST_F(ExifReaderTest, ThumbnailOrientationDoesNotOverrideTheMainOne)
{
    for (ByteOrder order : {ByteOrder::Intel, ByteOrder::Motorola}) {
        TiffBlockBuilder block(order);
        // Offset 26 is right after the main directory, so the main directory's next link points at
        // the second directory.
        const std::uint32_t thumbnail = mainDirectory + TiffBlockBuilder::directorySize(1);
        block.addDirectory({orientationEntry(6)}, thumbnail);
        block.addDirectory({orientationEntry(3)});
        EXPECT_TRUE(read(jpegWith(block)));
        EXPECT_EQ(reader.orientation(), 6);
        EXPECT_EQ(lines, Lines());

        // Without one in the main directory, the thumbnail's is the first found.
        TiffBlockBuilder thumbnailOnly(order);
        // An entry with another tag keeps the main directory free of orientation.
        thumbnailOnly.addDirectory({{0x010E, 2, 1, 0}}, thumbnail);
        thumbnailOnly.addDirectory({orientationEntry(3)});
        EXPECT_TRUE(read(jpegWith(thumbnailOnly)));
        EXPECT_EQ(reader.orientation(), 3);
    }
}

TEST_F(ExifReaderTest, SubDirectoryIsWalkedAtTheEntryThatPointsToIt)
{
    for (std::uint16_t pointer : {0x8769, 0xA005}) {
        SCOPED_TRACE(pointer);
        TiffBlockBuilder block(ByteOrder::Motorola);
        // The subdirectory starts at 8 + 30 = 38. Its orientation 8 wins over the main directory's
        // 6 because the pointer entry comes first and the subdirectory is walked at that point.
        const std::uint32_t sub = mainDirectory + TiffBlockBuilder::directorySize(2);
        block.addDirectory({{pointer, formatLong, 1, sub}, orientationEntry(6)});
        block.addDirectory({orientationEntry(8)});
        EXPECT_TRUE(read(jpegWith(block)));
        EXPECT_EQ(reader.orientation(), 8);
        EXPECT_EQ(lines, Lines());
    }
}

TEST_F(ExifReaderTest, SubDirectoryLinksOutsideTheBlockAreRefused)
{
    // The block is 38 bytes long; a directory needs two bytes for its count.
    for (std::uint32_t link : {0xFFFFFFF0u, 0x80000000u, 37u, 38u, 39u, 5000u}) {
        SCOPED_TRACE(link);
        TiffBlockBuilder block(ByteOrder::Intel);
        // A subdirectory link of 37 leaves one byte for the count and 38 leaves none, so both are
        // refused along with the offsets outside the block. The orientation in the main directory
        // is still read.
        block.addDirectory({{0x8769, formatLong, 1, link}, orientationEntry(4)});
        EXPECT_TRUE(read(jpegWith(block)));
        EXPECT_EQ(reader.orientation(), 4);
        EXPECT_EQ(lines, Lines({warning("Illegal exif or interop ofset directory link")}));
    }
}

TEST_F(ExifReaderTest, NestingDeeperThanFourLevelsIsCut)
{
    // A chain of directories, each linking to the next; the orientation sits in the last one.
    for (int depth : {4, 5}) {
        SCOPED_TRACE(depth);
        TiffBlockBuilder block(ByteOrder::Intel);
        std::uint32_t at = mainDirectory;
        // Each link points just past the directory that holds it (26, 44, ...), giving a chain. At
        // depth 5 the directory with the orientation is past the nesting limit.
        for (int level = 0; level < depth; ++level) {
            at += TiffBlockBuilder::directorySize(1);
            block.addDirectory({{0x010E, 2, 1, 0}}, at);
        }
        block.addDirectory({orientationEntry(5)});
        EXPECT_TRUE(read(jpegWith(block)));
        if (depth <= 4) {
            EXPECT_EQ(reader.orientation(), 5);
            EXPECT_EQ(lines, Lines());
        } else {
            EXPECT_EQ(reader.orientation(), 0);
            EXPECT_EQ(lines,
                      Lines({warning("Maximum directory nesting exceeded (corrupt exif header)")}));
        }
    }
}

TEST_F(ExifReaderTest, DirectoryLinkingToItselfEndsAtTheNestingLimit)
{
    TiffBlockBuilder block(ByteOrder::Motorola);
    // The directory's next link points back at itself, so orientation 6 is read again on each
    // visit. Five visits give the first tag, a second one that is allowed, three warnings, and
    // then the nesting cut.
    block.addDirectory({orientationEntry(6)}, mainDirectory);
    EXPECT_TRUE(read(jpegWith(block)));
    EXPECT_EQ(reader.orientation(), 6);
    const std::string tooMany = warning("More than two orientation tags!");
    EXPECT_EQ(lines,
              Lines({tooMany, tooMany, tooMany,
                     warning("Maximum directory nesting exceeded (corrupt exif header)")}));
}

TEST_F(ExifReaderTest, DirectoriesPointingAtEachOtherCostABoundedAmountOfWork)
{
    // Every entry points back at its own directory: without a bound the walk would take about
    // 2000^5 steps.
    TiffBlockBuilder block(ByteOrder::Intel);
    // 2000 entries, each pointing back at its own directory. One bound stops the walk with a
    // single warning, and at most 70000 lines are reported.
    block.addDirectory(
        std::vector<IfdEntry>(2000, IfdEntry {0x8769, formatLong, 1, mainDirectory}));
    EXPECT_TRUE(read(jpegWith(block)));
    EXPECT_EQ(count(warning("Too many directory entries (corrupt exif header)")), 1);
    EXPECT_LE(lines.size(), 70000u);

    // The bound is per block: a following block is read in full.
    const Bytes jpeg = JpegBuilder()
                           .startOfImage()
                           .exif(block)
                           .exif(JpegBuilder::orientationBlock(7, ByteOrder::Intel))
                           .frame(32, 16)
                           .startOfScan()
                           .bytes();
    EXPECT_TRUE(read(jpeg));
    EXPECT_EQ(reader.orientation(), 7);
}

// --- Orientation tags and blocks -----------------------------------------------------------------

TEST_F(ExifReaderTest, FirstOrientationTagWinsAndAThirdIsReported)
{
    TiffBlockBuilder block(ByteOrder::Intel);
    // Within one block the first orientation tag sets the value, a second one passes silently and
    // a third is reported.
    block.addDirectory({orientationEntry(6), orientationEntry(3), orientationEntry(1)});
    EXPECT_TRUE(read(jpegWith(block)));
    EXPECT_EQ(reader.orientation(), 6);
    EXPECT_EQ(lines, Lines({warning("More than two orientation tags!")}));
}

TEST_F(ExifReaderTest, LaterBlockReplacesTheOrientationOnlyWhenItHasOne)
{
    TiffBlockBuilder withoutOrientation(ByteOrder::Intel);
    withoutOrientation.addDirectory({{0x010E, 2, 1, 0}});
    const struct
    {
        const char *name;
        TiffBlockBuilder second;
        int orientation;
    } cases[] = {
        {"second has 6", JpegBuilder::orientationBlock(6, ByteOrder::Motorola), 6},
        {"second has none", withoutOrientation, 3},
    };
    // A later block replaces the orientation only when it has one; without one, the 3 from the
    // first block stays.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes jpeg = JpegBuilder()
                               .startOfImage()
                               .exif(JpegBuilder::orientationBlock(3, ByteOrder::Intel))
                               .exif(c.second)
                               .frame(32, 16)
                               .startOfScan()
                               .bytes();
        EXPECT_TRUE(read(jpeg));
        EXPECT_EQ(reader.orientation(), c.orientation);
        EXPECT_EQ(lines, Lines());
    }
}

// --- Fields the walk itself needs ----------------------------------------------------------------

class MakerNoteTest : public ExifReaderTest
{
protected:
    // Make, then a maker note whose directory holds `noteEntries` (claiming `claimedCount`).
    Bytes jpegWithMakerNote(const std::string &make, const std::vector<IfdEntry> &noteEntries,
                            int claimedCount)
    {
        // Layout: the main directory with three entries spans 8 to 50, the make text is padded to
        // 32 bytes at 50, and the note's directory starts at 82. put16 then overwrites that
        // directory's count with claimedCount.
        TiffBlockBuilder block(ByteOrder::Intel);
        const std::uint32_t makeAt = mainDirectory + TiffBlockBuilder::directorySize(3);
        const std::uint32_t noteAt = makeAt + 32;
        const std::uint32_t noteSize = TiffBlockBuilder::directorySize(int(noteEntries.size()));
        block.addDirectory({{0x010F, 2, std::uint32_t(make.size() + 1), makeAt},
                            {0x927C, 7, noteSize, noteAt},
                            orientationEntry(6)});
        Bytes makeBytes(make.begin(), make.end());
        makeBytes.resize(32, 0);
        block.addBytes(makeBytes);
        block.addDirectory(noteEntries);
        block.put16(noteAt, std::uint16_t(claimedCount));
        return jpegWith(block);
    }
};

TEST_F(MakerNoteTest, CanonMakerNoteEntriesAreChecked)
{
    // Each faulty note entry gives its own warning: format 13, 70000 components and a value
    // pointer at 900. The orientation in the main directory is still read.
    const std::vector<IfdEntry> note
        = {{0x0001, 13, 1, 0}, {0x0002, 3, 70000, 0}, {0x0004, 3, 9, 900}};
    EXPECT_TRUE(read(jpegWithMakerNote("Canon", note, 3)));
    EXPECT_EQ(reader.imageInfo().cameraMake, "Canon");
    EXPECT_EQ(reader.orientation(), 6);
    EXPECT_EQ(lines,
              Lines({warning("Illegal number format 13 for tag 0001"),
                     warning("Illegal number of components 70000 for tag 0002"),
                     warning("Illegal value pointer for tag 0004")}));

    // A claimed count of 4000 entries does not fit, so the note gives one size warning.
    EXPECT_TRUE(read(jpegWithMakerNote("Canon", {{0x0001, 3, 1, 0}}, 4000)));
    EXPECT_EQ(lines, Lines({warning("Illegally sized directory")}));
}

TEST_F(MakerNoteTest, OtherMakersNotesAreIgnored)
{
    // The same broken note under this make produces no lines, so it is not walked, while the make
    // and the orientation are still read.
    EXPECT_TRUE(read(jpegWithMakerNote("NIKON CORPORATION", {{0x0001, 13, 1, 0}}, 4000)));
    EXPECT_EQ(reader.imageInfo().cameraMake, "NIKON CORPORATION");
    EXPECT_EQ(reader.orientation(), 6);
    EXPECT_EQ(lines, Lines());
}

TEST_F(ExifReaderTest, CameraMakeIsKeptUpTo31Characters)
{
    const struct
    {
        std::string stored;
        std::string kept;
    } cases[] = {
        {"Abc", "Abc"},
        {"", ""},
        {"A camera maker with a long name, Inc.", "A camera maker with a long name"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        TiffBlockBuilder block(ByteOrder::Motorola);
        const std::uint32_t count = std::uint32_t(c.stored.size() + 1);
        const std::uint32_t stored = mainDirectory + TiffBlockBuilder::directorySize(1);
        // Text of at most 4 bytes, terminator included, fits inline in the value field, so ""
        // (count 1) and "Abc" (count 4) are stored there. Longer text goes after the directory;
        // the 37-character make is cut to its first 31 characters.
        if (count <= 4) {
            // Motorola order: the first character is the most significant byte.
            std::uint32_t inlineValue = 0;
            for (std::size_t i = 0; i < c.stored.size(); ++i)
                inlineValue |= std::uint32_t(std::uint8_t(c.stored[i])) << (24 - 8 * i);
            block.addDirectory({{0x010F, 2, count, 0}});
            block.put32(TiffBlockBuilder::entryValueAt(mainDirectory, 0), inlineValue);
        } else {
            block.addDirectory({{0x010F, 2, count, stored}});
            Bytes text(c.stored.begin(), c.stored.end());
            text.push_back(0);
            block.addBytes(text);
        }
        EXPECT_TRUE(read(jpegWith(block)));
        EXPECT_EQ(reader.imageInfo().cameraMake, c.kept);
        EXPECT_EQ(lines, Lines());
    }
}

TEST_F(ExifReaderTest, GpsCoordinatesMustBeRationals)
{
    TiffBlockBuilder block(ByteOrder::Motorola);
    const std::uint32_t gps = mainDirectory + TiffBlockBuilder::directorySize(2);
    const std::uint32_t longitude = gps + TiffBlockBuilder::directorySize(3);
    block.addDirectory({{0x8825, formatLong, 1, gps}, orientationEntry(6)});
    // The GPS directory starts at 38 and its rationals at 38 + 42 = 80. The short-format entry for
    // tag 0002 gives the format warning. The entry at 80 reads the three rationals 12/1, 30/1 and
    // 0/1 without complaint, and the one pointing at 4000 is refused.
    block.addDirectory(
        {{0x0002, formatShort, 1, 5}, {0x0004, 5, 3, longitude}, {0x0004, 5, 3, 4000}});
    block.addLongs({12, 1, 30, 1, 0, 1});
    EXPECT_TRUE(read(jpegWith(block)));
    EXPECT_EQ(reader.orientation(), 6);
    EXPECT_EQ(lines,
              Lines({warning("Inappropriate format (3) for GPS coordinates!"),
                     warning("Illegal value pointer for tag 0004")}));
}

TEST_F(ExifReaderTest, GpsLinkOutsideTheBlockIsReported)
{
    // A sign-bit link, one near the top of the 32-bit range, and 40 past the 38-byte block each
    // give one warning, and the main orientation is still read.
    for (std::uint32_t link : {0x80000000u, 0xFFFFFFFEu, 40u}) {
        SCOPED_TRACE(link);
        TiffBlockBuilder block(ByteOrder::Intel);
        block.addDirectory({{0x8825, formatLong, 1, link}, orientationEntry(6)});
        EXPECT_TRUE(read(jpegWith(block)));
        EXPECT_EQ(reader.orientation(), 6);
        EXPECT_EQ(lines, Lines({warning("Illegal GPS directory link")}));
    }
}

TEST_F(ExifReaderTest, MoreThanTenDateFieldsAreReported)
{
    // All date entries share one 20-byte text, 19 characters plus a terminator. dateFieldCount
    // stops at 10, and each field beyond that warns once.
    for (int dates : {10, 11, 12}) {
        SCOPED_TRACE(dates);
        TiffBlockBuilder block(ByteOrder::Intel);
        const std::uint32_t text = mainDirectory + TiffBlockBuilder::directorySize(dates);
        const std::uint16_t tags[] = {0x0132, 0x9003, 0x9004};
        std::vector<IfdEntry> entries;
        for (int i = 0; i < dates; ++i)
            entries.push_back({tags[i % 3], 2, 20, text});
        block.addDirectory(entries);
        const std::string date = "2024:01:02 03:04:05";
        Bytes dateBytes(date.begin(), date.end());
        dateBytes.push_back(0);
        block.addBytes(dateBytes);
        EXPECT_TRUE(read(jpegWith(block)));
        EXPECT_EQ(reader.imageInfo().dateFieldCount, 10);
        EXPECT_EQ(count(warning("More than 10 date fields!  This is nuts")), dates - 10);
    }
}

// --- Real photographs ----------------------------------------------------------------------------

TEST_F(ExifReaderTest, RealPhotographs)
{
    // Orientations as another EXIF tool reports them: cups is upright (1), the others carry none.
    const struct
    {
        const char *file;
        int orientation;
        int width;
        int height;
    } cases[] = {
        {"cups-2560x1600.jpg", 1, 2560, 1600},
        {"kite-2560x1600.jpg", 0, 2560, 1600},
        {"rocket.jpg", 0, 640, 427},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // The photos are read from disk, so both the path handling and the frame-size parse are
        // exercised on real files. Each must read with no lines reported.
        const std::string path = std::string(GLIM_TESTDATA_DIR) + "/" + c.file;
        lines.clear();
        EXPECT_TRUE(reader.readExifFromFile(path.c_str()));
        EXPECT_EQ(lines, Lines());
        EXPECT_EQ(reader.orientation(), c.orientation);
        EXPECT_EQ(reader.imageInfo().width, c.width);
        EXPECT_EQ(reader.imageInfo().height, c.height);
    }
}
