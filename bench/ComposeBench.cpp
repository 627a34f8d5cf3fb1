// Image processors on a 2560 x 1600 photograph: the JPEG size search to the default 80 KB target
// (with the number of encodings it needed), the all-channel blur and the unsharp mask.

#include "compose/processors/ProcessorGauss.h"
#include "compose/processors/ProcessorJPEG.h"
#include "compose/processors/ProcessorSharpen.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QString>

namespace {

constexpr int kTargetBytes = 80 * 1024;

const QImage &kite()
{
    static const QImage image(QString::fromUtf8(GLIM_TESTDATA_DIR "/kite-2560x1600.jpg"));
    return image;
}

/// One search of `source` to the 80 KB target; the result's figures go into the counters.
void searchOnce(const QImage &source, benchmark::State &state)
{
    QImage decoded;
    tessel::ProcessorJPEG jpeg;
    jpeg.source = &source;
    jpeg.destination = &decoded;
    jpeg.targetSize = kTargetBytes;
    jpeg.start();
    jpeg.wait();
    benchmark::DoNotOptimize(decoded);
    state.counters["encodings"] = double(jpeg.triedQualities().size());
    state.counters["quality"] = jpeg.triedQualities().isEmpty() ? -1 : jpeg.triedQualities().last();
    state.counters["bytes"] = double(jpeg.jpegBytes.size());
}

void jpegSearchToEightyKilobytes(benchmark::State &state)
{
    const QImage &source = kite();
    if (source.isNull()) {
        state.SkipWithError("kite-2560x1600.jpg not found");
        return;
    }
    for (auto _ : state)
        searchOnce(source, state);
}
BENCHMARK(jpegSearchToEightyKilobytes)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The same with the photograph decoded from its file in every iteration, as a command-line
/// tool has to.
void decodeAndJpegSearchToEightyKilobytes(benchmark::State &state)
{
    const QString path = QString::fromUtf8(GLIM_TESTDATA_DIR "/kite-2560x1600.jpg");
    for (auto _ : state) {
        const QImage source(path);
        if (source.isNull()) {
            state.SkipWithError("kite-2560x1600.jpg not found");
            return;
        }
        searchOnce(source, state);
    }
}
BENCHMARK(decodeAndJpegSearchToEightyKilobytes)->Unit(benchmark::kMillisecond)->UseRealTime();

template<class Processor>
void runOnKite(benchmark::State &state, float parameter, void (*set)(Processor &, float))
{
    const QImage source = kite().convertToFormat(QImage::Format_ARGB32);
    if (source.isNull()) {
        state.SkipWithError("kite-2560x1600.jpg not found");
        return;
    }
    for (auto _ : state) {
        QImage destination(source.size(), QImage::Format_ARGB32);
        Processor processor;
        processor.source = &source;
        processor.destination = &destination;
        set(processor, parameter);
        processor.start();
        processor.wait();
        benchmark::DoNotOptimize(destination);
    }
}

void blurAllChannels(benchmark::State &state)
{
    runOnKite<tessel::ProcessorGauss<1, 1, 1, 1>>(
        state, float(state.range(0)),
        [](tessel::ProcessorGauss<1, 1, 1, 1> &p, float sigma) { p.sigma = sigma; });
}
BENCHMARK(blurAllChannels)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void sharpen(benchmark::State &state)
{
    runOnKite<tessel::ProcessorSharpen>(
        state, float(state.range(0)),
        [](tessel::ProcessorSharpen &p, float amount) { p.amount = amount; });
}
BENCHMARK(sharpen)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
