// Loading a photograph as the source image (the toolkit reader with its 1280 cut, and the direct
// 16-bit PNG reader), and the display refresh that follows every cut-out of a 16-bit image.

#include "model/CvSourceImage.h"
#include "tests/model/ImageFiles.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

const QString kitePhoto = QStringLiteral(GLIM_TESTDATA_DIR "/kite-2560x1600.jpg");

QString deepKitePath;

// The kite at 16 bits per channel: each 8-bit sample v becomes v * 257 (so it converts back to
// v), written as a 16-bit RGB PNG.
bool makeDeepKite(const QString &path)
{
    const QImage kite = QImage(kitePhoto).convertToFormat(QImage::Format_ARGB32);
    if (kite.isNull())
        return false;
    const auto pixels = imagefiles::pixels16(kite.width(), kite.height(), [&](int x, int y) {
        const QRgb p = kite.pixel(x, y);
        return imagefiles::Rgba16 {std::uint16_t(qRed(p) * 257), std::uint16_t(qGreen(p) * 257),
                                   std::uint16_t(qBlue(p) * 257), 65535};
    });
    return imagefiles::writePng16(path, kite.width(), kite.height(), pixels,
                                  imagefiles::Alpha::Without);
}

void load(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        CvSourceImage image(path);
        if (!image.isValid()) {
            state.SkipWithError("the image did not load");
            return;
        }
        benchmark::DoNotOptimize(image.engineImage().pixels);
    }
}

// 2560 x 1600 JPEG: decoded, reduced to 1280 x 800, converted to ARGB32.
void BM_LoadKiteJpeg(benchmark::State &state)
{
    load(state, kitePhoto);
}
BENCHMARK(BM_LoadKiteJpeg)->Unit(benchmark::kMillisecond);

// 2560 x 1600 16-bit PNG: read directly, kept at 16 bits, with its 8-bit display copy.
void BM_LoadKite16BitPng(benchmark::State &state)
{
    load(state, deepKitePath);
}
BENCHMARK(BM_LoadKite16BitPng)->Unit(benchmark::kMillisecond);

// After every cut-out the blend image is marked stale and the next accessor converts its 16-bit
// pixels into the display copy and rebuilds the display pixmap.
void BM_RefreshPixmapKite16Bit(benchmark::State &state)
{
    CvSourceImage image(deepKitePath);
    if (!image.isValid()) {
        state.SkipWithError("the image did not load");
        return;
    }
    for (auto _ : state) {
        image.markPixmapStale();
        image.refreshPixmap();
        benchmark::DoNotOptimize(image.displayPixmap().cacheKey());
    }
}
BENCHMARK(BM_RefreshPixmapKite16Bit)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    deepKitePath = folder.filePath(QStringLiteral("kite16.png"));
    if (!folder.isValid() || !makeDeepKite(deepKitePath)) {
        std::fprintf(stderr, "cannot make the 16-bit kite from %s\n", qPrintable(kitePhoto));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
