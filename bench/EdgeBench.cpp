// An edge-count drag in the Edge Finding Options pane of the test window, on the real engine with
// a 2560 x 1600 16-bit PNG made from the kite photograph (working resolution 2) and 8 worker
// threads: 20 reported slider positions, each cancelling the analysis before it and submitting its
// own, timed from the first position to the end of the one analysis that runs to completion.
// Counters: analyses that started (started), were stopped (stopped), and finished unstopped
// (finished; 1 expected).
#include "model/GmModel.h"
#include "model/NyCmdAnalyseImage.h"
#include "model/NymaskThread.h"
#include "model/SegmentationStuff.h"
#include "platform/ProcessorCount.h"
#include "workspace/EdgeDetectionOptions.h"
#include "workspace/EdgeFindingTool.h"

#include "workspace/WorkspaceHarness.h"

#include "bench/BenchPhotos.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using namespace benchphotos;

namespace {

constexpr int engineWaitMs = 300000;
constexpr int workerThreads = 8;
constexpr int dragPositions = 20;
constexpr int firstPosition = 11;
constexpr double secondsPerNanosecond = 1e-9;

/// The positions of iteration `round`: 11 to 30, then 31 to 50, by turns, so that every
/// position, the first included, moves the slider.
QList<int> dragOf(int round)
{
    QList<int> positions;
    const int first = firstPosition + (round % 2) * dragPositions;
    for (int i = 0; i < dragPositions; ++i)
        positions.append(first + i);
    return positions;
}

void edgeCountDragToItsFinishedAnalysis(benchmark::State &state)
{
    platform::ProcessorCount::setOverride(workerThreads);
    GmModel &model = GmModel::instance();
    {
        WorkspaceHarness window;
        window.resize(1400, 900);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window) || !window.loadFile(kite16()) || !drain()
            || model.workingResolution() != 2 || !window.edgeFindingTool()->installSlot()) {
            state.SkipWithError("the kite did not open");
            return;
        }
        QSlider *edgeCount
            = window.edgeFindingTool()->optionsPanel()->sensitivityGroup()->findChild<QSlider *>();
        NymaskThread *queue = NymaskThread::instance();

        QElapsedTimer clock;
        const auto isAnalysis = [](NymaskCommand *command) {
            return dynamic_cast<NyCmdAnalyseImage *>(command) != nullptr;
        };
        int started = 0;
        int stopped = 0;
        int finished = 0;
        // The one analysis that must run to its end: the drag's last, alive until it finishes.
        NymaskCommand *last = nullptr;
        qint64 finishedAt = -1;
        const QMetaObject::Connection startedWatch
            = QObject::connect(queue, &NymaskThread::commandStarted,
                               [&](NymaskCommand *command) { started += isAnalysis(command); });
        const QMetaObject::Connection cancelWatch
            = QObject::connect(queue, &NymaskThread::commandCancelling,
                               [&](NymaskCommand *command) { stopped += isAnalysis(command); });
        const QMetaObject::Connection discardWatch
            = QObject::connect(queue, &NymaskThread::commandDiscarded,
                               [&](NymaskCommand *command) { stopped += isAnalysis(command); });
        const QMetaObject::Connection finishWatch
            = QObject::connect(queue, &NymaskThread::commandFinished, [&](NymaskCommand *command) {
                  if (command == last) {
                      ++finished;
                      finishedAt = clock.nsecsElapsed();
                  }
              });

        int round = 0;
        for (auto _ : state) {
            finishedAt = -1;
            const QList<int> positions = dragOf(round++);
            clock.start();
            edgeCount->setSliderDown(true);
            for (int position : positions)
                edgeCount->setValue(position);
            edgeCount->setSliderDown(false);
            last = model.segmentationStuff()->runningAnalysis;
            if (!QTest::qWaitFor([&] { return finishedAt >= 0; }, engineWaitMs) || !drain()) {
                state.SkipWithError("the analysis did not finish");
                break;
            }
            state.SetIterationTime(double(finishedAt) * secondsPerNanosecond);
        }
        state.counters["started"] = benchmark::Counter(started, benchmark::Counter::kAvgIterations);
        state.counters["stopped"] = benchmark::Counter(stopped, benchmark::Counter::kAvgIterations);
        state.counters["finished"]
            = benchmark::Counter(finished, benchmark::Counter::kAvgIterations);
        for (const QMetaObject::Connection &watch :
             {startedWatch, cancelWatch, finishWatch, discardWatch})
            QObject::disconnect(watch);
    }
    platform::ProcessorCount::setOverride(0);
}
BENCHMARK(edgeCountDragToItsFinishedAnalysis)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(6);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks<QApplication>(argc, argv);
}
