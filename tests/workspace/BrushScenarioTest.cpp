// The masking brushes on the real engine, driven through the canvas of the test window.
#include "model/CvSourceImage.h"
#include "model/EngineAdapter.h"
#include "model/GmModel.h"
#include "model/GmStatusArray.h"
#include "model/NymaskThread.h"
#include "model/SegmentationStuff.h"
#include "workspace/CvWorkspace.h"
#include "workspace/DeleteLocalTool.h"
#include "workspace/EraseExactTool.h"
#include "workspace/GmZoomWidget.h"
#include "workspace/ImageView.h"
#include "workspace/ProgressView.h"
#include "workspace/ProgressWindow.h"

#include "workspace/WorkspaceHarness.h"

#include <QApplication>
#include <QMouseEvent>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Wait limit for the engine queue, in milliseconds (two minutes).
constexpr int engineWaitMs = 120000;

/// The engine itself, with a record of every select call's scope, status and from-mask.
class RecordingEngine : public EngineAdapter
{
public:
    struct Select
    {
        int scope;
        int to;
        int from;
    };

    // Registered with EngineApi for the fixture's lifetime and unregistered before the object goes
    // away.
    RecordingEngine() { EngineApi::install(this); }
    ~RecordingEngine() override { EngineApi::install(nullptr); }

    NyStatus select(NySession *session, int scope, NyImage *image, const NyMaskRect *mask, int to,
                    unsigned char from, float strength, NyProgressCallback progress) override
    {
        {
            // The mutex lets recorded() copy the list while select calls add to it from another
            // thread.
            QMutexLocker lock(&mutex);
            selects.push_back({scope, to, int(from)});
        }
        // Records the call, then forwards it unchanged, so the test runs on the real engine.
        return EngineAdapter::select(session, scope, image, mask, to, from, strength, progress);
    }

    std::vector<Select> recorded() const
    {
        QMutexLocker lock(&mutex);
        // Returns a copy, so callers can read it without holding the lock.
        return selects;
    }

private:
    mutable QMutex mutex;
    std::vector<Select> selects;
};

class BrushScenarioTest : public ::testing::Test
{
protected:
    BrushScenarioTest()
    {
        // Registration lets this pointer type travel through queued signal connections.
        qRegisterMetaType<const CvSourceImage *>();
        harness.resize(1100, 800);
        harness.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&harness));
        canvas = harness.imageView()->workspacePage()->zoomCanvas();
    }

    static bool drain()
    {
        return QTest::qWaitFor(
            [] {
                const NymaskThread *queue = NymaskThread::instance();
                // Done when nothing is running or queued and the queue takes new work; false if
                // that takes longer than engineWaitMs.
                return !queue->isBusy() && queue->queuedCount() == 0 && queue->isAccepting();
            },
            engineWaitMs);
    }

    /// The canvas point that shows image point (x, y).
    QPoint onCanvas(double x, double y) const
    {
        const QRect shown = canvas->imageRectangle();
        // Example: an image 500 wide shown 1000 wide gives scale 2, so image point (255, 80) maps
        // to topLeft + (510, 160).
        const double scale
            = shown.width() / double(GmModel::instance().sourceImage()->size().width());
        return shown.topLeft() + QPointF(x * scale, y * scale).toPoint();
    }

    /// A left-button drag over the canvas from image point `from` to `to`.
    void drag(QPointF from, QPointF to)
    {
        const QPoint start = onCanvas(from.x(), from.y());
        const QPoint end = onCanvas(to.x(), to.y());
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, start);
        // The move is built by hand so that it carries the held left button in its buttons.
        QMouseEvent move(QEvent::MouseMove, end, canvas->mapToGlobal(QPointF(end)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, end);
    }

    static int alphaAt(int x, int y)
    {
        return qAlpha(GmModel::instance().blendImage()->image().pixel(x, y));
    }

    static int transparentPixels(const QPixmap &picture)
    {
        const QImage image = picture.toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(image.pixel(x, y)) == 0 ? 1 : 0;
        return count;
    }

    static int statusAt(int x, int y)
    {
        // Only the low four bits of the status image's pixel index hold the status.
        return GmModel::instance().statusArray()->statusImage().pixelIndex(x, y) & 0x0f;
    }

    RecordingEngine engine;
    WorkspaceHarness harness;
    GmZoomWidget *canvas = nullptr;
};

TEST_F(BrushScenarioTest, DeleteLocalInTheSkyThenEraseExact)
{
    ASSERT_TRUE(harness.loadFile(QStringLiteral(GLIM_TESTDATA_DIR "/rocket.jpg")));
    ASSERT_TRUE(drain());
    ASSERT_TRUE(GmModel::instance().segmentationStuff()->hasAnalysis());
    ASSERT_EQ(GmModel::instance().workingResolution(), 1);
    canvas->setZoom(true, 1.0);
    QCoreApplication::processEvents();
    // Selects made while loading are counted, so only those from the strokes below are checked.
    const std::size_t opened = engine.recorded().size();
    const QPoint sky = onCanvas(255, 80);
    // Canvas colour of the sky before the stroke, for comparison with the overlay later.
    const QColor skyBefore = canvas->grab().toImage().pixelColor(sky);

    ASSERT_TRUE(harness.deleteLocalBrush()->installSlot());
    BrushingTool::setBrushSize(5);
    const ProgressView *viewer = harness.cutoutViewer()->view();
    ASSERT_FALSE(viewer->cutout().isNull());
    EXPECT_EQ(transparentPixels(viewer->cutout()), 0); // all keep at first
    // The pixmap's cache key changes when the viewer gets a new picture.
    const qint64 firstPicture = viewer->cutout().cacheKey();
    // A 12-pixel horizontal stroke through image point (255, 80) with a 5-pixel brush.
    drag(QPointF(250, 80), QPointF(262, 80));
    ASSERT_TRUE(drain());

    const std::vector<RecordingEngine::Select> selects = engine.recorded();
    // The stroke adds exactly one select call.
    ASSERT_EQ(selects.size(), opened + 1);
    EXPECT_EQ(selects.back().to, NyStatusDelete);
    EXPECT_EQ(selects.back().scope, 1);
    EXPECT_EQ(selects.back().from, 15);
    // Both the status and the blend image's alpha are read at image coordinates.
    EXPECT_EQ(statusAt(255, 80), NyStatusDelete);
    EXPECT_EQ(alphaAt(255, 80), 0);
    EXPECT_EQ(alphaAt(320, 250), 255); // the rocket's body
    // The viewer shows the new cut-out, with the sky gone.
    EXPECT_NE(viewer->cutout().cacheKey(), firstPicture);
    EXPECT_GT(transparentPixels(viewer->cutout()), 0);

    // The canvas shows the sky under the red "Delete Mask" overlay.
    const QColor skyAfter = canvas->grab().toImage().pixelColor(sky);
    // The red channel must rise by more than 60; both colours are printed if it does not.
    EXPECT_GT(skyAfter.red(), skyBefore.red() + 60)
        << skyBefore.name().toStdString() << " " << skyAfter.name().toStdString();
    EXPECT_GT(skyAfter.red(), skyAfter.blue());

    // With GLIM_BRUSH_SCREENSHOT set (to a PNG path), a picture of the window at this point: the
    // brush outline over the sky, the panel and the viewer.
    const QString screenshot = qEnvironmentVariable("GLIM_BRUSH_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        // A larger brush and a short wait let the outline be painted before the window is grabbed.
        BrushingTool::setBrushSize(40);
        QTest::mouseMove(canvas, onCanvas(420, 120));
        QTest::qWait(200);
        EXPECT_TRUE(harness.grab().save(screenshot));
    }

    // Erasing the stroke's middle makes it keep again.
    ASSERT_TRUE(harness.eraseExactBrush()->installSlot());
    // A brush three times wider than the delete stroke's, so the erase covers its middle.
    BrushingTool::setBrushSize(15);
    drag(QPointF(250, 80), QPointF(262, 80));
    ASSERT_TRUE(drain());
    const std::vector<RecordingEngine::Select> after = engine.recorded();
    // The erase stroke adds exactly one more select call.
    ASSERT_EQ(after.size(), opened + 2);
    EXPECT_EQ(after.back().to, NyStatusKeep);
    // The delete brush selected with scope 1; this brush uses scope 0.
    EXPECT_EQ(after.back().scope, 0);
    EXPECT_EQ(after.back().from, 15);
    EXPECT_EQ(statusAt(255, 80), NyStatusKeep);
    EXPECT_EQ(alphaAt(255, 80), 255);
}

} // namespace
