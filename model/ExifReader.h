#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

/// Finds the EXIF orientation of a JPEG file.
///
/// The reader scans the file's marker sections up to the start of the compressed image data
/// (the SOS marker), parses every APP1 section that holds an EXIF block, walks the block's tag
/// directories and records the orientation (and the few fields the walk itself needs). It reads
/// any file, hostile ones included: no read ever leaves the section that holds it, offsets are
/// unsigned, sizes are computed in 64 bits, and the work spent on one block is bounded.
///
/// Diagnostics are whole lines without the line break: "Nonfatal Error : <message>" for the walk's
/// warnings, "Error : <message>" or the bare message for scan failures, "Not JPEG: <path>" and
/// "can't open '<path>'". By default they go to the standard error stream, one per line.
///
/// One object holds the state of one read at a time; every read starts from a cleared record, so
/// nothing of one file carries over to the next. Objects share nothing: any thread may use its own
/// reader.
class ExifReader
{
public:
    /// What a read found. Cleared at the start of every read.
    struct ImageInfo
    {
        /// The EXIF orientation 1..8; 0 when the file has none, when its value was undefined, or
        /// when the read failed.
        int orientation = 0;
        /// Camera make (tag 0x010F), at most `maxCameraMakeLength` characters; it decides whether
        /// a maker note is walked.
        std::string cameraMake;
        /// From the frame header (SOF section), 0 when there was none.
        int width = 0;
        int height = 0;
        int components = 0;
        /// Date tags seen (at most `maxDateFields`).
        int dateFieldCount = 0;
    };

    using Diagnostics = std::function<void(const std::string &line)>;

    static constexpr std::size_t maxCameraMakeLength = 31;
    static constexpr int maxDateFields = 10;

    /// `diagnostics` receives every warning and error line; an empty function means the standard
    /// error stream.
    explicit ExifReader(Diagnostics diagnostics = {});

    /// Opens `path` (bytes handed to the C library as they are) in binary mode and scans it.
    /// True when the scan reached the start of the image data; the orientation is then in
    /// imageInfo(). False when the file cannot be opened, is not a JPEG, or the scan failed; the
    /// orientation is then 0. Never throws for any file content.
    bool readExifFromFile(const char *path);

    /// The same scan over `size` bytes in memory; `name` stands for the path in diagnostics.
    bool readExifFromMemory(const std::uint8_t *data, std::size_t size, const char *name);

    const ImageInfo &imageInfo() const { return info_; }
    int orientation() const { return info_.orientation; }

private:
    /// Clears the record after a failed read and reports the failure; returns `reached`.
    bool finish(bool reached, const std::string &name);
    void report(const std::string &line) const;

    Diagnostics diagnostics_;
    ImageInfo info_;
};
