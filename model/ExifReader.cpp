#include "model/ExifReader.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

// JPEG marker codes that the scan tells apart.
constexpr int markerEndOfImage = 0xD9;
constexpr int markerStartOfScan = 0xDA;
constexpr int markerApp1 = 0xE1;

// A run of 0xFF bytes in front of a marker code longer than this ends the scan.
constexpr int maxPaddingBytes = 6;
// The JPEG length field counts its own two bytes.
constexpr int minSectionLength = 2;
// The frame header holds precision (1 byte), height, width (2 bytes each) and component count.
constexpr std::size_t frameHeaderLength = 8;

// In the section data: two length bytes, "Exif", two zero bytes, then the TIFF header.
constexpr std::size_t exifSignatureOffset = 2;
constexpr std::size_t tiffHeaderOffset = 8;
constexpr std::uint64_t tiffHeaderLength = 8;
constexpr std::uint16_t tiffMagic = 0x2A;
// A first directory offset outside this range is unusual but still followed.
constexpr std::uint32_t usualFirstDirectoryMin = 8;
constexpr std::uint32_t usualFirstDirectoryMax = 16;

constexpr int maxNestingLevel = 4;
constexpr std::uint32_t maxComponents = 65536;
constexpr std::uint64_t entryCountSize = 2;
constexpr std::uint64_t entrySize = 12;
constexpr std::uint64_t entryValueOffset = 8;
constexpr std::uint64_t inlineValueSize = 4;
constexpr std::uint64_t linkSize = 4;
// Writers often leave the link after the last directory pointing just past the block; such a
// link is ignored without a warning.
constexpr std::uint64_t silentLinkOverrun = 20;
constexpr int maxOrientationTagsPerBlock = 2;
constexpr int maxOrientation = 8;
// Bounds the work on one block: directories that point at each other (or at themselves) would
// otherwise be walked again and again, and each entry can start a maker-note or GPS walk. Real
// blocks hold a few hundred entries.
constexpr int maxEntriesPerBlock = 65536;

enum Format : unsigned {
    formatUnsignedByte = 1,
    formatAscii = 2,
    formatUnsignedShort = 3,
    formatUnsignedLong = 4,
    formatUnsignedRational = 5,
    formatSignedByte = 6,
    formatUndefined = 7,
    formatSignedShort = 8,
    formatSignedLong = 9,
    formatSignedRational = 10,
    formatSingle = 11,
    formatDouble = 12,
};
constexpr unsigned maxFormat = formatDouble;
// By format code; code 0 is accepted and holds nothing.
constexpr unsigned bytesPerComponent[maxFormat + 1] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

enum Tag : unsigned {
    tagGpsLatitude = 0x0002,
    tagGpsLongitude = 0x0004,
    tagMake = 0x010F,
    tagOrientation = 0x0112,
    tagDateTime = 0x0132,
    tagExifDirectory = 0x8769,
    tagGpsDirectory = 0x8825,
    tagDateTimeOriginal = 0x9003,
    tagDateTimeDigitized = 0x9004,
    tagMakerNote = 0x927C,
    tagInteropDirectory = 0xA005,
};

constexpr const char *makerNoteVendor = "Canon";

// SOF0..SOF15 without 0xC4 (Huffman tables), 0xC8 (reserved) and 0xCC (arithmetic coding
// conditions).
bool isFrameHeader(int marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::string printed(const char *format, ...) __attribute__((format(printf, 1, 2)));

std::string printed(const char *format, ...)
{
    char text[160];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

// Truncates towards zero; NaN gives 0 and values beyond int saturate, so the conversion is
// always defined.
int truncatedToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

/// The bytes of one file or memory buffer, read front to back.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    /// The next byte 0..255, or -1 at the end.
    virtual int next() = 0;
    /// Reads up to `count` bytes into `into`; returns how many it read.
    virtual std::size_t read(std::uint8_t *into, std::size_t count) = 0;
};

class FileSource final : public ByteSource
{
public:
    explicit FileSource(std::FILE *file) : file_(file) { }
    int next() override { return std::getc(file_); }
    std::size_t read(std::uint8_t *into, std::size_t count) override
    {
        return std::fread(into, 1, count, file_);
    }

private:
    std::FILE *file_;
};

class MemorySource final : public ByteSource
{
public:
    MemorySource(const std::uint8_t *data, std::size_t size) : data_(data), size_(data ? size : 0)
    {
    }
    int next() override { return position_ < size_ ? data_[position_++] : -1; }
    std::size_t read(std::uint8_t *into, std::size_t count) override
    {
        const std::size_t taken = std::min(count, size_ - position_);
        if (taken > 0)
            std::memcpy(into, data_ + position_, taken);
        position_ += taken;
        return taken;
    }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

enum class ByteOrder { Intel, Motorola };

/// The TIFF area of one EXIF block. Offsets count from its first byte; every read is checked
/// against both ends and yields 0 outside, so even a missed test cannot leave the block.
class TiffArea
{
public:
    TiffArea(const std::uint8_t *data, std::uint64_t length) : data_(data), length_(length) { }

    std::uint64_t length() const { return length_; }
    void setOrder(ByteOrder order) { order_ = order; }

    /// True when `count` bytes from `offset` lie inside the area (no wrap-around).
    bool contains(std::uint64_t offset, std::uint64_t count) const
    {
        return offset <= length_ && count <= length_ - offset;
    }

    std::uint8_t u8(std::uint64_t offset) const
    {
        return static_cast<std::uint8_t>(unsignedAt(offset, 1));
    }
    std::uint16_t u16(std::uint64_t offset) const
    {
        return static_cast<std::uint16_t>(unsignedAt(offset, 2));
    }
    std::uint32_t u32(std::uint64_t offset) const
    {
        return static_cast<std::uint32_t>(unsignedAt(offset, 4));
    }
    std::uint64_t u64(std::uint64_t offset) const { return unsignedAt(offset, 8); }
    std::int32_t s32(std::uint64_t offset) const
    {
        // Two's complement reinterpretation without an out-of-range conversion.
        const std::uint32_t bits = u32(offset);
        std::int32_t value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    const std::uint8_t *at(std::uint64_t offset) const { return data_ + offset; }

private:
    std::uint64_t unsignedAt(std::uint64_t offset, int bytes) const
    {
        if (!contains(offset, static_cast<std::uint64_t>(bytes)))
            return 0;
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            const int index = order_ == ByteOrder::Motorola ? i : bytes - 1 - i;
            value = (value << 8) | data_[offset + static_cast<std::uint64_t>(index)];
        }
        return value;
    }

    const std::uint8_t *data_;
    std::uint64_t length_;
    ByteOrder order_ = ByteOrder::Motorola;
};

/// One directory entry that passed the format, count and value-pointer tests.
struct Entry
{
    unsigned tag = 0;
    unsigned format = 0;
    std::uint32_t components = 0;
    std::uint64_t byteCount = 0;
    // Where the value starts: inside the entry when it fits in four bytes, else at its offset.
    std::uint64_t valueAt = 0;
};

enum class DirectoryKind { MakerNote, Gps };

/// Walks the tag directories of one EXIF block and fills the record.
class ExifBlockParser
{
public:
    ExifBlockParser(const std::uint8_t *section, std::size_t sectionLength,
                    ExifReader::ImageInfo &info, const ExifReader::Diagnostics &diagnostics)
        : section_(section), sectionLength_(sectionLength),
          area_(section + std::min(sectionLength, tiffHeaderOffset),
                sectionLength > tiffHeaderOffset ? sectionLength - tiffHeaderOffset : 0),
          info_(info), diagnostics_(diagnostics)
    {
    }

    void parse()
    {
        if (!checkExifHeader())
            return;
        if (!readTiffHeader())
            return;
        const std::uint32_t firstDirectory = area_.u32(4);
        if (firstDirectory < usualFirstDirectoryMin || firstDirectory > usualFirstDirectoryMax)
            warn("Suspicious offset of first IFD value");
        if (!area_.contains(firstDirectory, entryCountSize)) {
            warn("Illegal subdirectory link");
            return;
        }
        walkDirectory(firstDirectory, 0);
    }

private:
    bool checkExifHeader()
    {
        static const std::uint8_t signature[6] = {'E', 'x', 'i', 'f', 0, 0};
        if (sectionLength_ < tiffHeaderOffset
            || std::memcmp(section_ + exifSignatureOffset, signature, sizeof signature) != 0) {
            warn("Incorrect Exif header");
            return false;
        }
        return true;
    }

    bool readTiffHeader()
    {
        const std::uint8_t *header = area_.at(0);
        if (area_.contains(0, 2) && header[0] == 'I' && header[1] == 'I') {
            area_.setOrder(ByteOrder::Intel);
        } else if (area_.contains(0, 2) && header[0] == 'M' && header[1] == 'M') {
            area_.setOrder(ByteOrder::Motorola);
        } else {
            warn("Invalid Exif alignment marker.");
            return false;
        }
        if (!area_.contains(0, tiffHeaderLength) || area_.u16(2) != tiffMagic) {
            warn("Invalid Exif start (1)");
            return false;
        }
        return true;
    }

    /// The main directories: every entry, then the link to the next directory. `start` lies
    /// inside the area with room for the entry count.
    void walkDirectory(std::uint64_t start, int level)
    {
        if (level > maxNestingLevel) {
            warn("Maximum directory nesting exceeded (corrupt exif header)");
            return;
        }
        const std::uint64_t entries = area_.u16(start);
        const std::uint64_t end = start + entryCountSize + entrySize * entries;
        if (!directoryFits(end)) {
            warn("Illegally sized directory");
            return;
        }

        for (std::uint64_t i = 0; i < entries; ++i) {
            if (!spendEntry())
                return;
            Entry entry;
            if (decodeEntry(start + entryCountSize + entrySize * i, entry))
                handleMainEntry(entry, level);
        }

        followNextLink(end, level);
    }

    /// Directory plus link must fit, except that a directory ending exactly at the end of the
    /// area, or two bytes before it, is taken without its link.
    bool directoryFits(std::uint64_t end) const
    {
        if (end + linkSize <= area_.length())
            return true;
        return end == area_.length() || end + 2 == area_.length();
    }

    void followNextLink(std::uint64_t linkAt, int level)
    {
        if (!area_.contains(linkAt, linkSize))
            return;
        const std::uint32_t link = area_.u32(linkAt);
        if (link == 0)
            return;
        if (link < area_.length()) {
            // Inside the block, but without room for the entry count, it is as bad as a link
            // far outside.
            if (area_.contains(link, entryCountSize))
                walkDirectory(link, level + 1);
            else
                warn("Illegal subdirectory link");
        } else if (link >= area_.length() + silentLinkOverrun) {
            warn("Illegal subdirectory link");
        }
    }

    /// Reads the entry at `at` and applies the format, component-count and value-pointer tests;
    /// false (after a warning) when the entry is to be skipped.
    bool decodeEntry(std::uint64_t at, Entry &entry)
    {
        entry.tag = area_.u16(at);
        entry.format = area_.u16(at + 2);
        entry.components = area_.u32(at + 4);
        if (entry.format > maxFormat) {
            warn(printed("Illegal number format %u for tag %04x", entry.format, entry.tag));
            return false;
        }
        if (entry.components > maxComponents) {
            warn(printed("Illegal number of components %u for tag %04x",
                         static_cast<unsigned>(entry.components), entry.tag));
            return false;
        }
        entry.byteCount = std::uint64_t(entry.components) * bytesPerComponent[entry.format];
        entry.valueAt = at + entryValueOffset;
        if (entry.byteCount > inlineValueSize) {
            const std::uint64_t offset = area_.u32(at + entryValueOffset);
            if (!area_.contains(offset, entry.byteCount)) {
                warn(printed("Illegal value pointer for tag %04x", entry.tag));
                return false;
            }
            entry.valueAt = offset;
        }
        return true;
    }

    void handleMainEntry(const Entry &entry, int level)
    {
        switch (entry.tag) {
        case tagOrientation:
            takeOrientation(entry);
            break;
        case tagExifDirectory:
        case tagInteropDirectory:
            followSubDirectory(entry, level);
            break;
        case tagMake:
            takeCameraMake(entry);
            break;
        case tagMakerNote:
            if (info_.cameraMake.find(makerNoteVendor) != std::string::npos)
                walkPlainDirectory(entry.valueAt, DirectoryKind::MakerNote);
            break;
        case tagGpsDirectory:
            followGpsDirectory(entry);
            break;
        case tagDateTime:
        case tagDateTimeOriginal:
        case tagDateTimeDigitized:
            countDateField();
            break;
        default:
            break;
        }
    }

    /// The first orientation tag of the block decides; later ones only count.
    void takeOrientation(const Entry &entry)
    {
        if (orientationTags_ >= maxOrientationTagsPerBlock) {
            warn("More than two orientation tags!");
            return;
        }
        if (orientationTags_ == 0) {
            int orientation = truncatedToInt(numberAt(entry.valueAt, entry.format));
            if (orientation < 0 || orientation > maxOrientation) {
                warn(printed("Undefined rotation value %d", orientation));
                orientation = 0;
            }
            info_.orientation = orientation;
        }
        ++orientationTags_;
    }

    void followSubDirectory(const Entry &entry, int level)
    {
        const std::uint32_t offset = area_.u32(entry.valueAt);
        if (!area_.contains(offset, entryCountSize)) {
            warn("Illegal exif or interop ofset directory link");
            return;
        }
        walkDirectory(offset, level + 1);
    }

    void followGpsDirectory(const Entry &entry)
    {
        const std::uint32_t offset = area_.u32(entry.valueAt);
        if (!area_.contains(offset, entryCountSize)) {
            warn("Illegal GPS directory link");
            return;
        }
        walkPlainDirectory(offset, DirectoryKind::Gps);
    }

    void takeCameraMake(const Entry &entry)
    {
        // The value holds byteCount bytes, inside the entry or at its checked offset.
        const std::uint64_t length
            = std::min<std::uint64_t>(entry.byteCount, ExifReader::maxCameraMakeLength);
        std::string make;
        for (std::uint64_t i = 0; i < length; ++i) {
            const char c = static_cast<char>(area_.u8(entry.valueAt + i));
            if (c == '\0')
                break;
            make.push_back(c);
        }
        info_.cameraMake = make;
    }

    void countDateField()
    {
        if (info_.dateFieldCount >= ExifReader::maxDateFields) {
            warn(printed("More than %d date fields!  This is nuts", ExifReader::maxDateFields));
            return;
        }
        ++info_.dateFieldCount;
    }

    /// A maker-note or GPS directory: its entries pass the same tests as the main ones, but
    /// nothing it holds is kept and it links nowhere.
    void walkPlainDirectory(std::uint64_t start, DirectoryKind kind)
    {
        const std::uint64_t entries = area_.u16(start);
        const std::uint64_t end = start + entryCountSize + entrySize * entries;
        if (!area_.contains(start, end - start)) {
            warn("Illegally sized directory");
            return;
        }
        for (std::uint64_t i = 0; i < entries; ++i) {
            if (!spendEntry())
                return;
            Entry entry;
            if (!decodeEntry(start + entryCountSize + entrySize * i, entry))
                continue;
            if (kind == DirectoryKind::Gps) {
                const bool coordinate = entry.tag == tagGpsLatitude || entry.tag == tagGpsLongitude;
                const bool rational = entry.format == formatUnsignedRational
                    || entry.format == formatSignedRational;
                if (coordinate && !rational)
                    warn(printed("Inappropriate format (%u) for GPS coordinates!", entry.format));
            }
        }
    }

    /// The first component of the value at `at` as a number.
    double numberAt(std::uint64_t at, unsigned format)
    {
        switch (format) {
        case formatUnsignedByte:
            return area_.u8(at);
        case formatSignedByte:
            return static_cast<std::int8_t>(area_.u8(at));
        case formatUnsignedShort:
            return area_.u16(at);
        case formatSignedShort:
            return static_cast<std::int16_t>(area_.u16(at));
        case formatUnsignedLong:
            return area_.u32(at);
        case formatSignedLong:
            return area_.s32(at);
        case formatUnsignedRational:
        case formatSignedRational: {
            const std::int32_t numerator = area_.s32(at);
            const std::int32_t denominator = area_.s32(at + 4);
            return denominator == 0 ? 0.0 : double(numerator) / double(denominator);
        }
        case formatSingle: {
            const std::uint32_t bits = area_.u32(at);
            float value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        case formatDouble: {
            const std::uint64_t bits = area_.u64(at);
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        default:
            warn(printed("Illegal format code %u", format));
            return 0.0;
        }
    }

    /// Takes one entry from the block's budget; false once it is spent (warned once).
    bool spendEntry()
    {
        if (entriesLeft_ > 0) {
            --entriesLeft_;
            return true;
        }
        if (!budgetWarned_) {
            warn("Too many directory entries (corrupt exif header)");
            budgetWarned_ = true;
        }
        return false;
    }

    void warn(const std::string &message) const { diagnostics_("Nonfatal Error : " + message); }

    const std::uint8_t *section_;
    std::size_t sectionLength_;
    TiffArea area_;
    ExifReader::ImageInfo &info_;
    const ExifReader::Diagnostics &diagnostics_;
    int orientationTags_ = 0;
    int entriesLeft_ = maxEntriesPerBlock;
    bool budgetWarned_ = false;
};

/// Reads the marker sections of a JPEG up to the start of the image data.
class SectionScanner
{
public:
    SectionScanner(ByteSource &source, ExifReader::ImageInfo &info,
                   const ExifReader::Diagnostics &diagnostics)
        : source_(source), info_(info), diagnostics_(diagnostics)
    {
    }

    /// True when the scan reached the start of the image data.
    bool run()
    {
        if (!readStartOfImage())
            return false;
        for (;;) {
            int marker = 0;
            if (!readMarker(marker))
                return false;
            if (!readSection())
                return false;
            if (isFrameHeader(marker)) {
                takeFrameHeader();
            } else if (marker == markerEndOfImage) {
                diagnostics_("No image in jpeg!");
                return false;
            } else if (marker == markerStartOfScan) {
                return true;
            } else if (marker == markerApp1) {
                parseApp1();
            }
            // Every other section is skipped: nothing else bears on the orientation.
        }
    }

private:
    bool readStartOfImage() { return source_.next() == 0xFF && source_.next() == 0xD8; }

    /// Skips at most `maxPaddingBytes` 0xFF bytes; the first other byte is the marker code.
    bool readMarker(int &marker)
    {
        for (int padding = 0;; ++padding) {
            const int byte = source_.next();
            if (byte != 0xFF) {
                marker = byte;
                return true;
            }
            if (padding + 1 > maxPaddingBytes) {
                diagnostics_("too many padding bytes");
                return false;
            }
        }
    }

    /// Reads the length field and the section into data_ (length bytes, length field included).
    bool readSection()
    {
        const int high = source_.next();
        const int low = source_.next();
        const int length = high < 0 || low < 0 ? -1 : (high << 8) | low;
        if (length < minSectionLength) {
            diagnostics_("Error : invalid marker");
            return false;
        }
        try {
            data_.assign(static_cast<std::size_t>(length), 0);
        } catch (const std::bad_alloc &) {
            diagnostics_("Error : Could not allocate memory");
            return false;
        }
        data_[0] = static_cast<std::uint8_t>(high);
        data_[1] = static_cast<std::uint8_t>(low);
        const std::size_t rest = data_.size() - minSectionLength;
        if (source_.read(data_.data() + minSectionLength, rest) != rest) {
            diagnostics_("Error : Premature end of file?");
            return false;
        }
        return true;
    }

    void takeFrameHeader()
    {
        if (data_.size() < frameHeaderLength)
            return;
        info_.height = (data_[3] << 8) | data_[4];
        info_.width = (data_[5] << 8) | data_[6];
        info_.components = data_[7];
    }

    void parseApp1()
    {
        static const std::uint8_t exif[4] = {'E', 'x', 'i', 'f'};
        if (data_.size() < exifSignatureOffset + sizeof exif
            || std::memcmp(data_.data() + exifSignatureOffset, exif, sizeof exif) != 0)
            return;
        ExifBlockParser(data_.data(), data_.size(), info_, diagnostics_).parse();
    }

    ByteSource &source_;
    ExifReader::ImageInfo &info_;
    const ExifReader::Diagnostics &diagnostics_;
    std::vector<std::uint8_t> data_;
};

void writeToStandardError(const std::string &line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace

ExifReader::ExifReader(Diagnostics diagnostics)
    : diagnostics_(diagnostics ? std::move(diagnostics) : Diagnostics(writeToStandardError))
{
}

bool ExifReader::readExifFromFile(const char *path)
{
    info_ = ImageInfo();
    const std::string name = path ? path : "";
    std::FILE *file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) {
        report("can't open '" + name + "'");
        return false;
    }
    FileSource source(file);
    const bool reached = SectionScanner(source, info_, diagnostics_).run();
    std::fclose(file);
    return finish(reached, name);
}

bool ExifReader::readExifFromMemory(const std::uint8_t *data, std::size_t size, const char *name)
{
    info_ = ImageInfo();
    MemorySource source(data, size);
    const bool reached = SectionScanner(source, info_, diagnostics_).run();
    return finish(reached, name ? name : "");
}

bool ExifReader::finish(bool reached, const std::string &name)
{
    if (!reached) {
        report("Not JPEG: " + name);
        // Whatever a failed read found is discarded: the image loads unrotated.
        info_ = ImageInfo();
    }
    return reached;
}

void ExifReader::report(const std::string &line) const
{
    diagnostics_(line);
}
