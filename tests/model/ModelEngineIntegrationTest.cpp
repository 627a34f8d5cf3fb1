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
#include "testsupport/QtPrinters.h"
#include "testsupport/ShellServicesStub.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int engineWaitMs = 120000;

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
    // A 16-bit photograph four times the rocket's size, analysed at a quarter of its size: the
    // cut-out at full size runs long enough to be stopped.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("rocket16.png"));
    QImage rocket(QStringLiteral(GLIM_TESTDATA_DIR "/rocket.jpg"));
    ASSERT_TRUE(rocket.scaled(rocket.size() * 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_RGBX64)
                    .save(path));
    shell.persist = true;
    GmModel &model = GmModel::instance();
    model.chooseResolution(12000000); // divisor 4, kept while options persist
    ASSERT_TRUE(model.setSourceImage(new CvSourceImage(path), nullptr));
    ASSERT_TRUE(drain());
    ASSERT_EQ(model.sourceImage()->kind(), CvSourceImage::Deep16);
    // Sky marked for deletion, so the cut-out runs every stage: distances, colour models and the
    // pixel pass at four times the analysed size.
    ASSERT_NO_FATAL_FAILURE(deleteSkyBetweenTowers());

    const int before = queue->modificationCount();
    NyCmdGenerateMask::cutoutModificationCount = before;
    // Asked to cancel as soon as it starts, before the engine call: the first progress report the
    // engine passes on (after its 0.1 s throttle) answers 2, wherever the run has got to.
    QObject::connect(queue.get(), &NymaskThread::commandStarted, queue.get(),
                     [this](NymaskCommand *command) {
                         if (dynamic_cast<NyCmdGenerateMask *>(command))
                             queue->cancel(command);
                     });
    QSignalSpy cancelling(queue.get(), &NymaskThread::commandCancelling);
    emit model.imageBlendRatioChanged(0.5f);
    ASSERT_TRUE(drain());
    EXPECT_EQ(cancelling.count(), 1);
    EXPECT_EQ(queue->modificationCount(), before + 1);
    // The engine stopped: a cut-out that ran to its end would record the modification count.
    EXPECT_EQ(NyCmdGenerateMask::cutoutModificationCount.load(), 1);
    model.chooseResolution(0);
}

} // namespace
