// The final-image pipeline on a 2560 x 1600 canvas (set directly; the size tool stops at 1200):
// a photographed background, a cut-out of the kite with its alpha from an ellipse, and the JPEG
// search to the default 80 KB target, with sharpening and background blur at 0 and at 3. The
// counters give the encodings the search needed, the quality it kept and the file's bytes.

#include "compose/ProcessorFinalImage.h"
#include "testsupport/EllipseCutOut.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QString>

namespace {

constexpr int kCanvasWidth = 2560;
constexpr int kCanvasHeight = 1600;
constexpr int kTargetKilobytes = 80;

QImage photo(const char *name)
{
    return QImage(QString::fromUtf8(GLIM_TESTDATA_DIR "/") + QString::fromUtf8(name));
}

/// The kite inside an ellipse, as the masking side would hand it over.
QImage kiteCutOut()
{
    return testsupport::ellipseCutOut(photo("kite-2560x1600.jpg"), QRect(420, 180, 1700, 1240));
}

void finalImagePipeline(benchmark::State &state)
{
    CompositionSettings settings;
    settings.canvasRect
        = QRectF(-kCanvasWidth / 2, -kCanvasHeight / 2, kCanvasWidth, kCanvasHeight);
    settings.canvasCentre = QPointF(kCanvasWidth / 2, kCanvasHeight / 2);
    settings.maxFileSize = kTargetKilobytes;
    settings.background = photo("cups-2560x1600.jpg").convertToFormat(QImage::Format_RGB32);
    settings.cutout = kiteCutOut();
    if (settings.background.isNull() || settings.cutout.isNull()) {
        state.SkipWithError("test photographs not found");
        return;
    }
    settings.cutoutOffset = QPointF(-settings.cutout.width() / 2, -settings.cutout.height() / 2);
    settings.sharpenValue = int(state.range(0));
    settings.compressBackground = int(state.range(1));

    ProcessorFinalImage pipeline;
    pipeline.settings = settings;
    for (auto _ : state) {
        pipeline.startRun();
        pipeline.wait();
        if (!pipeline.hasResult()) {
            state.SkipWithError("the pipeline delivered no picture");
            return;
        }
    }
    const QVector<int> &tried = pipeline.triedQualities();
    state.counters["encodings"] = double(tried.size());
    state.counters["quality"] = tried.isEmpty() ? -1 : tried.last();
    state.counters["bytes"] = double(pipeline.jpegBytes().size());
}
BENCHMARK(finalImagePipeline)
    ->ArgNames({"sharpen", "blur"})
    ->Args({0, 0})
    ->Args({3, 3})
    ->Args({3, 0})
    ->Args({0, 3})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
