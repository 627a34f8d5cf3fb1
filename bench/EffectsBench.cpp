// The effects' costly steps on photographs: the flat shadow mask at the largest fuzziness and the
// standing shadow (projection plus alpha blur) of a 1000 x 800 cut-out, each from the restart to
// the tinted shadow; and one highlight-brush dab on a 1200 x 1200 cut-out (alpha extraction, the
// dab, the alpha write-back and the SourceAtop draw), which must keep up with the mouse.

#include "compose/HighlightPainter.h"
#include "compose/Shadow.h"
#include "testsupport/EllipseCutOut.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QString>

#include <condition_variable>
#include <mutex>

namespace {

QImage photo(const char *name)
{
    return QImage(QString::fromUtf8(GLIM_TESTDATA_DIR "/") + QString::fromUtf8(name));
}

/// The kite scaled to `size`, inside an ellipse that leaves a transparent margin.
QImage kiteCutOut(QSize size)
{
    const QImage scaled
        = photo("kite-2560x1600.jpg").scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return testsupport::ellipseCutOut(scaled, QRect(QPoint(0, 0), size).adjusted(20, 20, -20, -20));
}

/// Waits on the benchmark's thread for the shadow that a run emits on the worker.
class ShadowWaiter
{
public:
    explicit ShadowWaiter(Shadow &shadow)
    {
        QObject::connect(
            &shadow, &Shadow::shadowReady, &shadow,
            [this](const QImage &image, const QPoint &) {
                std::lock_guard<std::mutex> lock(mutex_);
                last_ = image;
                ++count_;
                arrived_.notify_all();
            },
            Qt::DirectConnection);
    }

    /// Waits until more than `seen` shadows have arrived; returns the last one.
    QImage waitBeyond(int seen)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait(lock, [&] { return count_ > seen; });
        return last_;
    }

    int count()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    int count_ = 0;
    QImage last_;
};

void shadowMask(benchmark::State &state, Shadow::Type type)
{
    const QImage cutOut = kiteCutOut(QSize(1000, 800));
    if (cutOut.isNull()) {
        state.SkipWithError("test photographs not found");
        return;
    }
    Shadow shadow;
    ShadowWaiter waiter(shadow);
    shadow.setFuzziness(int(state.range(0)));
    shadow.setImage(cutOut);
    shadow.setShadowType(type);
    waiter.waitBeyond(0);
    QImage result;
    for (auto _ : state) {
        const int seen = waiter.count();
        shadow.setImage(cutOut); // restarts the computation
        result = waiter.waitBeyond(seen);
    }
    if (result.isNull())
        state.SkipWithError("no shadow was computed");
    state.counters["width"] = result.width();
    state.counters["height"] = result.height();
}

void flatShadow(benchmark::State &state)
{
    shadowMask(state, Shadow::FlatShadow);
}
BENCHMARK(flatShadow)
    ->ArgName("fuzziness")
    ->Arg(5)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void standingShadow(benchmark::State &state)
{
    shadowMask(state, Shadow::StandingShadow);
}
BENCHMARK(standingShadow)
    ->ArgName("fuzziness")
    ->Arg(3)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void highlightDab(benchmark::State &state)
{
    const QImage base = kiteCutOut(QSize(1200, 1200));
    if (base.isNull()) {
        state.SkipWithError("test photographs not found");
        return;
    }
    // The layer as the tool keeps it: non-premultiplied, its alpha holding the earlier dabs.
    QImage layer = base.convertToFormat(QImage::Format_ARGB32);
    const HighlightPoint dab {QPointF(600.5, 600.5), 13, 45};
    for (auto _ : state)
        benchmark::DoNotOptimize(HighlightPainter::addDab(dab, base, layer));
}
BENCHMARK(highlightDab)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
