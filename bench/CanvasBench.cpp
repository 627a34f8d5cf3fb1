// The zoom canvas painting the kite photograph as a 2560 x 1600 16-bit PNG (working resolution
// 2) with the sky marked Delete, the automatic Blend band, the status overlay and the segment
// edges shown: a full repaint of a 1920 x 1080 viewport at zoom 1, and a brush outline moving
// across it (the two outline rectangles repainted). Both go through the toolkit's own update
// path on the offscreen platform: update, then the paint of the dirty region and its flush.
#include "bench/BenchPhotos.h"
#include "model/CvSourceImage.h"
#include "model/GmBrushing.h"
#include "model/GmModel.h"
#include "model/NyCmdSelect.h"
#include "model/NymaskThread.h"
#include "model/SegmentationStuff.h"
#include "workspace/CvWorkspace.h"
#include "workspace/DeleteExactTool.h"
#include "workspace/GmZoomWidget.h"
#include "workspace/ImageView.h"
#include "workspace/ViewOptions.h"
#include "workspace/WorkspaceHarness.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

using benchphotos::engineWaitMs;
const QSize viewportSize(1920, 1080);

/// The test window with the kite open, marked and analysed, its viewport 1920 x 1080 at zoom 1
/// and the Delete Exact brush current; made on first use and kept until `release` (before the
/// application object goes). `problem` says what went wrong, if anything.
class KiteCanvas
{
public:
    static KiteCanvas &instance()
    {
        if (!scene)
            scene.reset(new KiteCanvas);
        return *scene;
    }
    static void release() { scene.reset(); }

    GmZoomWidget *canvas = nullptr;
    CvWorkspace *workspace = nullptr;
    QString problem;

private:
    KiteCanvas() { prepare(); }

    void prepare()
    {
        const QString path = folder.filePath(QStringLiteral("kite16.png"));
        QImage(QStringLiteral(GLIM_TESTDATA_DIR "/kite-2560x1600.jpg"))
            .convertToFormat(QImage::Format_RGBX64)
            .save(path);
        GmModel &model = GmModel::instance();
        workspace = harness.imageView()->workspacePage();
        canvas = workspace->zoomCanvas();
        harness.show();
        if (!harness.loadFile(path) || !drain())
            return fail("the kite did not open");
        if (!harness.deleteExactBrush()->installSlot())
            return fail("the brush tool cannot be used");
        if (model.workingResolution() != 2 || model.sourceImage()->size() != QSize(2560, 1600))
            return fail("the kite is not 2560 x 1600 at working resolution 2");

        // The open sky deleted up to the clouds and the kite.
        for (const QPointF &p : {QPointF(1000, 900), QPointF(2200, 600)}) {
            auto *stroke = new GmBrushing(Qt::red);
            stroke->brushing().beginStroke(ImagePointF(p.x(), p.y()));
            stroke->brushing().continueStroke(ImagePointF(p.x() + 40, p.y() + 30));
            model.submit(new NyCmdSelect(&model, stroke, 15, NyStatusDelete, NyCmdSelect::Local));
        }
        if (!drain())
            return fail("the strokes did not finish");
        ViewOptions *options = harness.viewOptions();
        options->setShowVectorEdgesEnabled(true);
        options->setShowVectorEdges(true);
        if (!options->vectorEdgesShown() || !model.segmentationStuff()->hasAnalysis())
            return fail("no edges to show");

        // Size the window so that the scroll area's viewport is exactly 1920 x 1080.
        QCoreApplication::processEvents();
        const QSize chrome = harness.size() - workspace->viewport()->size();
        harness.resize(viewportSize + chrome);
        QCoreApplication::processEvents();
        workspace->zoom(true, 1.0);
        QCoreApplication::processEvents();
        if (workspace->viewport()->size() != viewportSize)
            return fail("the viewport is not 1920 x 1080");
        if (canvas->currentZoom() != 1.0 || canvas->shown() != GmZoomWidget::WorkingImage)
            return fail("the canvas does not show the image at zoom 1");
    }

    bool drain()
    {
        NymaskThread *queue = NymaskThread::instance();
        return QTest::qWaitFor(
            [queue] {
                return !queue->isBusy() && queue->queuedCount() == 0 && queue->isAccepting();
            },
            engineWaitMs);
    }

    void fail(const char *what) { problem = QString::fromLatin1(what); }

    static std::unique_ptr<KiteCanvas> scene;
    QTemporaryDir folder;
    WorkspaceHarness harness;
};

std::unique_ptr<KiteCanvas> KiteCanvas::scene;

/// The canvas rectangle the viewport shows.
QRect visibleCanvasRect(const KiteCanvas &scene)
{
    const QPoint origin(scene.workspace->horizontalScrollBar()->value(),
                        scene.workspace->verticalScrollBar()->value());
    return QRect(origin, scene.workspace->viewport()->size());
}

void fullRepaint(benchmark::State &state)
{
    KiteCanvas &scene = KiteCanvas::instance();
    if (!scene.problem.isEmpty()) {
        state.SkipWithError(scene.problem.toStdString().c_str());
        return;
    }
    const QRect visible = visibleCanvasRect(scene);
    for (auto _ : state) {
        scene.canvas->update(visible);
        QCoreApplication::processEvents();
    }
    state.counters["width"] = visible.width();
    state.counters["height"] = visible.height();
}
BENCHMARK(fullRepaint)->Unit(benchmark::kMillisecond);

void outlineMove(benchmark::State &state)
{
    KiteCanvas &scene = KiteCanvas::instance();
    if (!scene.problem.isEmpty()) {
        state.SkipWithError(scene.problem.toStdString().c_str());
        return;
    }
    GmZoomWidget *canvas = scene.canvas;
    const QRect visible = visibleCanvasRect(scene);
    const QPoint start = visible.topLeft() + QPoint(200, 200) - canvas->imageRectangle().topLeft();
    // Steps of a quick mouse movement, along a diagonal that stays inside the viewport.
    constexpr int stepPixels = 7;
    constexpr int steps = 200;
    int step = 0;
    for (auto _ : state) {
        canvas->showOutlineAt(start + QPoint(step, step / 2) * stepPixels);
        canvas->updateCursor();
        QCoreApplication::processEvents();
        step = (step + 1) % steps;
    }
    state.counters["outline_w"] = canvas->lastOutlineRectangle().width();
}
BENCHMARK(outlineMove)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return benchphotos::runOffscreenBenchmarks<QApplication>(argc, argv, &KiteCanvas::release);
}
