// Feeds arbitrary bytes, as a file, to the direct 16-bit PNG and TIFF readers. Crashes, sanitizer
// reports and images that break their own size are findings.

#include "model/DeepImageReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

// One scratch file for the whole run: the readers open files by path.
const std::string &scratchPath()
{
    static const std::string path = [] {
        char name[] = "/tmp/deep_image_fuzzer_XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            std::abort();
        close(fd);
        return std::string(name);
    }();
    return path;
}

void check(const DeepImageReader::Image &image)
{
    if (image.isNull())
        return;
    if (image.width <= 0 || image.height <= 0
        || !DeepImageReader::fitsCeiling(image.width, image.height,
                                         DeepImageReader::deepBytesPerPixel))
        std::abort();
    // Touch the last pixel: the buffer must hold every row.
    const std::size_t last = (std::size_t(image.width) * std::size_t(image.height) - 1) * 4 + 3;
    volatile std::uint16_t alpha = image.pixels[last];
    (void)alpha;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string &path = scratchPath();
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
    check(DeepImageReader::readPng(path.c_str()));
    check(DeepImageReader::readTiff(path.c_str()));
    return 0;
}
