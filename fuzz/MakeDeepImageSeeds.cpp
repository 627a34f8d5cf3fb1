// Writes the direct image readers' seed corpus: the files the readers take, the ones they hand
// to the toolkit reader, and damaged and hostile variants.
//
//   deep_image_seed_maker <folder>
//
// Build it in the fuzz build as scripts/fuzz.sh configures it (target deep_image_seed_maker) and
// run it with the folder fuzz/corpus/deepimage and QT_QPA_PLATFORM=offscreen.

#include "tests/model/ImageFiles.h"

#include <QFile>
#include <QString>

#include <cstdio>

using namespace imagefiles;

namespace {

Rgba16 pattern(int x, int y)
{
    return {std::uint16_t(x * 4099), std::uint16_t(y * 7001), std::uint16_t((x ^ y) * 911),
            std::uint16_t(65535 - x * 300)};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const auto pixels = pixels16(9, 7, pattern);
    bool ok = writePng16(folder + "png16-rgb.png", 9, 7, pixels, Alpha::Without)
        && writePng16(folder + "png16-rgba.png", 9, 7, pixels, Alpha::With)
        && writePngHeaderOnly(folder + "png16-header-100000x100000.png", 100000, 100000)
        && writePngHeaderOnly(folder + "png16-header-1000000x1000000.png", 1000000, 1000000)
        && writePngHeaderOnly(folder + "png16-header-1x999999.png", 1, 999999)
        && writeTiff(folder + "tiff16-rgb.tif", 9, 7, pixels, 16, Alpha::Without,
                     Planes::Interleaved)
        && writeTiff(folder + "tiff16-rgba.tif", 9, 7, pixels, 16, Alpha::With, Planes::Interleaved)
        && writeTiff(folder + "tiff16-planar.tif", 9, 7, pixels, 16, Alpha::Without,
                     Planes::Separate)
        && writeTiff(folder + "tiff8-rgb.tif", 9, 7, pixels, 8, Alpha::Without, Planes::Interleaved)
        && writeTiledTiff16(folder + "tiff16-rgb-tiled.tif", 9, 7, pixels, 16);
    for (const char *name :
         {"png16-rgb.png", "png16-rgba.png", "tiff16-rgb.tif", "tiff16-rgb-tiled.tif"}) {
        QFile whole(folder + name);
        ok = ok && whole.open(QIODevice::ReadOnly);
        const QByteArray bytes = whole.readAll();
        for (const qsizetype cut : {qsizetype(12), bytes.size() / 2, bytes.size() - 1})
            ok = ok
                && writeBytes(folder + QStringLiteral("cut%1-").arg(cut) + name, bytes.left(cut));
    }
    return ok ? 0 : 1;
}
