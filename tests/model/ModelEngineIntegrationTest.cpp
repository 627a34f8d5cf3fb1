// The document model on the real engine: open a photograph, brush, cut out, close.
#include "model/BlendingStuff.h"
#include "model/CvSourceImage.h"
#include "model/EDOs.h"
#include "model/GmBrushing.h"
#include "model/GmModel.h"
#include "model/GmStatusArray.h"
#include "model/NyCmdGenerateMask.h"
#include "model/NyCmdSelect.h"
#include "model/NymaskThread.h"
#include "model/SegmentationStuff.h"
#include "model/TipSink.h"
#include "platform/PerformanceClock.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ShellServicesStub.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

constexpr int engineWaitMs = 120000;

std::atomic<platform::PerformanceClock::Ticks> clockTicks {0};

platform::PerformanceClock::Ticks secondPerReading()
{
    return clockTicks.fetch_add(platform::PerformanceClock::frequency());
}

/// While it lives, a second passes between any two readings of the performance clock, so that
/// the engine's progress throttle lets every report through.
class ClockSecondPerReading
{
public:
    ClockSecondPerReading() { platform::PerformanceClock::setSource(secondPerReading); }
    ~ClockSecondPerReading() { platform::PerformanceClock::setSource(nullptr); }
    ClockSecondPerReading(const ClockSecondPerReading &) = delete;
    ClockSecondPerReading &operator=(const ClockSecondPerReading &) = delete;
};

QMutex logMutex;
QStringList *preparedCommands = nullptr;

/// Keeps the status text of every "prepare" log line of the queue.
void capturePrepareLines(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    static const QString marker = QStringLiteral(" - prepare (");
    QMutexLocker lock(&logMutex);
    const qsizetype at = message.indexOf(marker);
    if (preparedCommands && type == QtWarningMsg && at > 0)
        preparedCommands->append(message.left(at));
}

class ModelEngineIntegrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        {
            QMutexLocker lock(&logMutex);
            preparedCommands = &prepared;
        }
        previousHandler_ = qInstallMessageHandler(capturePrepareLines);
        GmModel &model = GmModel::instance();
        model.blendingStuff()->options.autoBlueWidthF_ = 0.75f;
        model.blendingStuff()->options.blendRatioF_ = 0.2f;
        queue = std::make_unique<NymaskThread>();
        panel_ = QObject::connect(&model, &GmModel::sessionHasBegun,
                                  [&model] { model.segmentationStuff()->analyse(); });
    }
    void TearDown() override
    {
        GmModel::instance().closeImage();
        EXPECT_TRUE(drain());
        QObject::disconnect(panel_);
        queue.reset();
        qInstallMessageHandler(previousHandler_);
        QMutexLocker lock(&logMutex);
        preparedCommands = nullptr;
    }

    bool drain()
    {
        return QTest::qWaitFor(
            [this] {
                return !queue->isBusy() && queue->queuedCount() == 0 && queue->isAccepting();
            },
            engineWaitMs);
    }

    void openRocket()
    {
        GmModel &model = GmModel::instance();
        ASSERT_TRUE(model.setSourceImage(
            new CvSourceImage(QStringLiteral(GLIM_TESTDATA_DIR "/rocket.jpg")), nullptr));
        ASSERT_TRUE(drain());
    }

    /// A Delete Local stroke in the sky between the towers, run to its end.
    void deleteSkyBetweenTowers()
    {
        GmModel &model = GmModel::instance();
        auto *stroke = new GmBrushing(Qt::red);
        stroke->brushing().beginStroke(ImagePointF(250, 80));
        stroke->brushing().continueStroke(ImagePointF(262, 80));
        model.submit(new NyCmdSelect(&model, stroke, 15, NyStatusDelete, NyCmdSelect::Local));
        ASSERT_TRUE(drain());
        ASSERT_TRUE(model.statusArray()->statusesPresent() & NyStatusDelete);
    }

    static int blendAlphaAt(int x, int y)
    {
        return qAlpha(GmModel::instance().blendImage()->image().pixel(x, y));
    }

    ShellServicesStub shell;
    std::unique_ptr<NymaskThread> queue;
    QStringList prepared;

private:
    QMetaObject::Connection panel_;
    QtMessageHandler previousHandler_ = nullptr;
};

TEST_F(ModelEngineIntegrationTest, OpenBrushCutOutAndClose)
{
    openRocket();
    GmModel &model = GmModel::instance();
    EXPECT_EQ(
        prepared,
        (QStringList {"Initializing...", "Creating New Status Image...", "Beginning Session...",
                      "Finding Edges in Image...", "Making Selection...", "Clearing Undo Stack...",
                      "Creating Cut-out..."}));
    EXPECT_TRUE(model.segmentationStuff()->hasAnalysis());
    EXPECT_EQ(model.statusArray()->statusesPresent(), NyStatusKeep);

    ASSERT_NO_FATAL_FAILURE(deleteSkyBetweenTowers());
    EXPECT_EQ(blendAlphaAt(255, 80), 0);
    EXPECT_EQ(blendAlphaAt(320, 250), 255); // the rocket's body
    // Where the deleted sky meets what is kept, the cut-out is soft.
    const QImage &cutout = model.blendImage()->image();
    int between = 0;
    for (int y = 0; y < cutout.height(); ++y) {
        for (int x = 0; x < cutout.width(); ++x) {
            const int alpha = qAlpha(cutout.pixel(x, y));
            between += alpha > 0 && alpha < 255 ? 1 : 0;
        }
    }
    EXPECT_GT(between, 0);

    // Closing in launch mode 0 lets go of everything (the sanitizer checks the memory).
    model.closeImage();
    ASSERT_TRUE(drain());
    EXPECT_EQ(model.sourceImage(), nullptr);
    EXPECT_EQ(model.blendImage(), nullptr);
    EXPECT_EQ(model.libraryHandle(), nullptr);
    EXPECT_EQ(model.statusArray()->engineStatusImage(), nullptr);
    EXPECT_EQ(model.segmentationStuff()->session, nullptr);
}

TEST_F(ModelEngineIntegrationTest, CancelStopsARunningCutout)
{
    ASSERT_NO_FATAL_FAILURE(openRocket());
    // Sky marked for deletion, so the cut-out runs every stage.
    ASSERT_NO_FATAL_FAILURE(deleteSkyBetweenTowers());
    GmModel &model = GmModel::instance();

    const int before = queue->modificationCount();
    NyCmdGenerateMask::cutoutModificationCount = before;
    ASSERT_NE(before, 1) << "the count left by a cancelled cut-out";
    // The cancel is asked for as soon as the cut-out becomes the current command, before its
    // worker starts; with a second passing between two clock readings no progress report is held
    // back, so the cut-out's first report answers "cancel", however fast the engine is.
    const ClockSecondPerReading clock;
    bool asked = false;
    // Ends the connection with the test body: the queue changes state again while it is torn down.
    const QObject scope;
    QObject::connect(queue.get(), &NymaskThread::stateChanged, &scope, [this, &asked] {
        NymaskCommand *command = queue->currentCommand();
        if (!asked && dynamic_cast<NyCmdGenerateMask *>(command) != nullptr) {
            asked = true;
            queue->cancel(command);
        }
    });
    QSignalSpy cancelling(queue.get(), &NymaskThread::commandCancelling);
    emit model.imageBlendRatioChanged(0.5f);
    ASSERT_TRUE(drain());
    ASSERT_TRUE(asked);
    EXPECT_EQ(cancelling.count(), 1);
    EXPECT_EQ(queue->modificationCount(), before + 1);
    // 1 while a cut-out runs or after one failed: a cut-out that ran to its end would have
    // recorded the modification count.
    EXPECT_EQ(NyCmdGenerateMask::cutoutModificationCount.load(), 1);
}

} // namespace
