// Feeds arbitrary bytes to the EXIF reader. Crashes, sanitizer reports and orientations outside
// 0..8 are findings.

#include "model/ExifReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ExifReader reader([](const std::string &line) {
        // Every diagnostic is one short line.
        if (line.empty() || line.size() > 200 || line.find('\n') != std::string::npos)
            std::abort();
    });
    const bool reached = reader.readExifFromMemory(data, size, "input");
    const int orientation = reader.orientation();
    if (orientation < 0 || orientation > 8 || (!reached && orientation != 0))
        std::abort();
    return 0;
}
