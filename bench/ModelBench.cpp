// The document model on the real engine with a 2560 x 1600 16-bit PNG made from the kite
// photograph (working resolution 2): opening to the first cut-out, and a Delete Local brush
// stroke from its submission to the new cut-out (outputImageChanged).
#include "model/CvSourceImage.h"
#include "model/GmBrushing.h"
#include "model/GmModel.h"
#include "model/NyCmdSelect.h"
#include "model/NyCmdUndo.h"
#include "model/NymaskThread.h"
#include "model/SegmentationStuff.h"

#include "bench/BenchPhotos.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace benchphotos;

namespace {

/// The application's wiring for a session: a queue, and the edge panel's analysis request.
class Session
{
public:
    // Connects before any image is opened, so the edge analysis starts as soon as the model
    // announces a new session, as the application's panel does.
    Session()
    {
        GmModel &model = GmModel::instance();
        panel_ = QObject::connect(&model, &GmModel::sessionHasBegun,
                                  [&model] { model.segmentationStuff()->analyse(); });
    }
    // Closes the image and drains the queue before disconnecting, so commands queued by the close
    // finish first and the next Session starts with no image open.
    ~Session()
    {
        GmModel::instance().closeImage();
        drain(queue);
        QObject::disconnect(panel_);
    }
    // True only when the model accepts the kite as its source and the drain of the queue then
    // reports success.
    bool open()
    {
        return GmModel::instance().setSourceImage(new CvSourceImage(kite16()), nullptr)
            && drain(queue);
    }

    NymaskThread queue;

private:
    QMetaObject::Connection panel_;
};

void openToFirstCutout(benchmark::State &state)
{
    // Called once before the loop so whatever its first call does falls outside every timed
    // iteration.
    kite16();
    for (auto _ : state) {
        // A fresh Session each iteration; its construction and its destructor's close and drain
        // lie outside the timer.
        Session session;
        QElapsedTimer timer;
        timer.start();
        if (!session.open())
            state.SkipWithError("the session did not open");
        // Only the open and its drain are timed; Google Benchmark takes this as the iteration's
        // time because of UseManualTime.
        state.SetIterationTime(double(timer.nsecsElapsed()) * 1e-9);
    }
}
// Two iterations only, as each one opens the full 2560 x 1600 image and runs the analysis.
BENCHMARK(openToFirstCutout)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void strokeToCutout(benchmark::State &state)
{
    Session session;
    if (!session.open()) {
        state.SkipWithError("the session did not open");
        return;
    }
    GmModel &model = GmModel::instance();
    bool cutout = false;
    // The flag is cleared at the start of each iteration and set by the first outputImageChanged
    // after the stroke's submission.
    const QMetaObject::Connection output
        = QObject::connect(&model, &GmModel::outputImageChanged, [&cutout] { cutout = true; });
    for (auto _ : state) {
        cutout = false;
        QElapsedTimer timer;
        timer.start();
        // A horizontal 40-pixel stroke along row 120, from x 1280 to 1320, near the top middle of
        // the 2560-wide image.
        auto *stroke = new GmBrushing(Qt::red);
        stroke->brushing().beginStroke(ImagePointF(1280, 120));
        stroke->brushing().continueStroke(ImagePointF(1320, 120));
        model.submit(new NyCmdSelect(&model, stroke, 15, NyStatusDelete, NyCmdSelect::Local));
        // Waits up to engineWaitMs, processing events, for the cut-out; on a timeout the benchmark
        // is marked skipped, but the iteration still records its time.
        if (!QTest::qWaitFor([&cutout] { return cutout; }, engineWaitMs))
            state.SkipWithError("no cut-out");
        state.SetIterationTime(double(timer.nsecsElapsed()) * 1e-9);
        // Draining, undoing the stroke and draining again happen after the time is set, so every
        // iteration strokes the same freshly opened cut-out.
        drain(session.queue);
        model.submit(new NyCmdUndo(&model));
        drain(session.queue);
    }
    QObject::disconnect(output);
}
BENCHMARK(strokeToCutout)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks<QGuiApplication>(argc, argv);
}
