// The control-file mode's two readers of outside files on arbitrary bytes: the first byte picks
// the reader (odd: the PNG reader, even: the XML control file), the rest is the file. Inputs are
// cut at 8,192 bytes, so the control file's size bound is tested by the suites, its nesting and
// entity bounds here as well.
#include "app/GasPipe.h"
#include "app/RgbaPngFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <unistd.h>

namespace {

// Small, so that a forged header cannot make every input allocate and clear megabytes.
constexpr std::size_t fuzzByteCeiling = std::size_t(1) << 20;

void readPng(const std::uint8_t *data, std::size_t size)
{
    std::FILE *stream = fmemopen(const_cast<std::uint8_t *>(data), size, "rb");
    if (!stream)
        return;
    try {
        const LaunchPixels pixels
            = RgbaPngFile::read(stream, QStringLiteral("fuzz"), fuzzByteCeiling);
        if (pixels.isEmpty())
            __builtin_trap();
    } catch (const PngFileError &) {
    }
    std::fclose(stream);
}

void readControlFile(const std::uint8_t *data, std::size_t size)
{
    static const QString path
        = QStringLiteral("/tmp/glim-control-fuzz-%1.xml").arg(qint64(::getpid()));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QString imageIn = GasPipe::imageInPath();
    const QString imageOut = GasPipe::imageOutPath();
    GasPipe pipe(path);
    if (pipe.read()) {
        pipe.attribute(QStringLiteral("imageIn"), QStringLiteral("src"));
        pipe.element(QStringLiteral("imageOut"));
    } else if (GasPipe::imageInPath() != imageIn || GasPipe::imageOutPath() != imageOut) {
        __builtin_trap(); // a refused or malformed file must leave the paths as they were
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 1)
        readPng(data + 1, size - 1);
    else
        readControlFile(data + 1, size - 1);
    return 0;
}
