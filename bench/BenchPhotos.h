#pragma once

// What the benchmarks that drive the document model on the real engine share: the kite as a
// 16-bit PNG (the direct reader keeps 2560 x 1600, so the working resolution is 2), a quiet
// message handler for the queue's step log, a wait for the queue to fall idle, and the main of a
// benchmark that runs offscreen.
// GUI thread only.
#include "model/NymaskThread.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace benchphotos {

/// Longest wait for the engine queue, in milliseconds.
constexpr int engineWaitMs = 600000;

/// A message handler that drops everything: the queue logs every step of every command.
inline void silentLog(QtMsgType, const QMessageLogContext &, const QString &) { }

/// The main of a benchmark that needs a Qt application of type `App` (QGuiApplication,
/// QApplication): the offscreen platform, the queue's log silenced, then every benchmark asked
/// for. `beforeExit`, when given, runs after them while the application still lives.
template<class App>
int runOffscreenBenchmarks(int argc, char **argv, void (*beforeExit)() = nullptr)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    qInstallMessageHandler(silentLog);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit)
        beforeExit();
    return 0;
}

/// The kite as a 16-bit PNG in a temporary folder, made on the first call.
inline const QString &kite16()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("kite16.png"));
        QImage(QStringLiteral(GLIM_TESTDATA_DIR "/kite-2560x1600.jpg"))
            .convertToFormat(QImage::Format_RGBX64)
            .save(file);
        return file;
    }();
    return path;
}

/// Waits until `queue` runs nothing, holds nothing and accepts commands; false on time-out.
inline bool drain(const NymaskThread &queue)
{
    return QTest::qWaitFor(
        [&queue] { return !queue.isBusy() && queue.queuedCount() == 0 && queue.isAccepting(); },
        engineWaitMs);
}

/// The same for the application's queue.
inline bool drain()
{
    return drain(*NymaskThread::instance());
}

} // namespace benchphotos
