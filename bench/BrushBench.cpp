// A Delete Local drag through the canvas of the test window, on the real engine with a 2560 x 1600
// 16-bit PNG made from the kite photograph (working resolution 2) and 8 worker threads: from the
// mouse release to the canvas repainting the new overlay (counter overlay_ms) and to the cut-out
// viewer painting the new cut-out (the iteration time).
#include "model/CvSourceImage.h"
#include "model/GmModel.h"
#include "model/GmStatusArray.h"
#include "model/NyCmdUndo.h"
#include "model/NymaskThread.h"
#include "model/SegmentationStuff.h"
#include "platform/ProcessorCount.h"
#include "workspace/CvWorkspace.h"
#include "workspace/DeleteLocalTool.h"
#include "workspace/GmZoomWidget.h"
#include "workspace/ImageView.h"
#include "workspace/ProgressView.h"
#include "workspace/ProgressWindow.h"

#include "workspace/WorkspaceHarness.h"

#include "bench/BenchPhotos.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

using namespace benchphotos;

namespace {

constexpr int workerThreads = 8;
constexpr double millisecondsPerNanosecond = 1e-6;
constexpr double secondsPerNanosecond = 1e-9;

/// Notes the time of a widget's first paint after `arm`.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QElapsedTimer &clock) : clock(clock) { }

    void arm() { waiting = paintedAt < 0; }
    /// Forgets the last paint and waits for the next `arm`.
    void reset()
    {
        waiting = false;
        paintedAt = -1;
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (waiting && e->type() == QEvent::Paint) {
            waiting = false;
            paintedAt = clock.nsecsElapsed();
        }
        return false;
    }

    qint64 paintedAt = -1;

private:
    QElapsedTimer &clock;
    bool waiting = false;
};

void deleteLocalReleaseToOverlayAndViewer(benchmark::State &state)
{
    platform::ProcessorCount::setOverride(workerThreads);
    GmModel &model = GmModel::instance();
    {
        WorkspaceHarness window;
        window.resize(1400, 900);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window) || !window.loadFile(kite16()) || !drain()
            || model.workingResolution() != 2 || !window.deleteLocalBrush()->installSlot()) {
            state.SkipWithError("the kite did not open");
            return;
        }
        GmZoomWidget *canvas = window.imageView()->workspacePage()->zoomCanvas();
        canvas->setZoom(true, 0.5);
        QCoreApplication::processEvents();
        const QRect shown = canvas->imageRectangle();
        const double scale = shown.width() / double(model.sourceImage()->size().width());
        const auto onCanvas = [&](double x, double y) {
            return shown.topLeft() + QPointF(x * scale, y * scale).toPoint();
        };
        const QPoint start = onCanvas(1280, 120);
        const QPoint end = onCanvas(1320, 120);

        QElapsedTimer clock;
        PaintWatch overlay(clock);
        canvas->installEventFilter(&overlay);
        const QMetaObject::Connection status = QObject::connect(
            model.statusArray(), &GmStatusArray::statusChanged, [&overlay] { overlay.arm(); });
        ProgressView *viewer = window.cutoutViewer()->view();
        PaintWatch cutout(clock);
        viewer->installEventFilter(&cutout);
        const QMetaObject::Connection output = QObject::connect(
            &model, &GmModel::outputImageOpacityChanged, [&cutout] { cutout.arm(); });

        double overlayTotal = 0;
        for (auto _ : state) {
            QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, start);
            QMouseEvent move(QEvent::MouseMove, end, canvas->mapToGlobal(QPointF(end)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(canvas, &move);
            // The stroke's own drawing is not what is measured.
            QCoreApplication::processEvents();
            overlay.reset();
            cutout.reset();
            clock.start();
            QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, end);
            if (!QTest::qWaitFor([&] { return overlay.paintedAt >= 0 && cutout.paintedAt >= 0; },
                                 engineWaitMs)) {
                state.SkipWithError("no overlay or no cut-out");
                break;
            }
            state.SetIterationTime(double(cutout.paintedAt) * secondsPerNanosecond);
            overlayTotal += double(overlay.paintedAt) * millisecondsPerNanosecond;
            // Back to the opened state for the next stroke.
            drain();
            model.submit(new NyCmdUndo(&model));
            drain();
        }
        state.counters["overlay_ms"]
            = benchmark::Counter(overlayTotal, benchmark::Counter::kAvgIterations);
        QObject::disconnect(status);
        QObject::disconnect(output);
        canvas->removeEventFilter(&overlay);
        viewer->removeEventFilter(&cutout);
    }
    platform::ProcessorCount::setOverride(0);
}
BENCHMARK(deleteLocalReleaseToOverlayAndViewer)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks<QApplication>(argc, argv);
}
