#include "compose/ProcessorFinalImage.h"

#include "compose/ComposeFixtures.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QtTest/QTest>

#include <atomic>

namespace {

using composefixtures::solidImage;
using composefixtures::waitUntil;

/// Settings of a canvas of the given size with a tiny transparent cut-out in its corner (a run
/// needs a cut-out; this one leaves the canvas as it is).
CompositionSettings canvasSettings(qreal width, qreal height)
{
    CompositionSettings settings;
    settings.canvasRect = QRectF(-width / 2, -height / 2, width, height);
    settings.canvasCentre = QPointF(width / 2, height / 2);
    settings.maxFileSize = 80;
    settings.cutout = solidImage(1, 1, Qt::transparent);
    settings.cutoutOffset = -settings.canvasCentre;
    return settings;
}

/// One run of the thread from start to finish, with the signals it sent.
struct RunOutcome
{
    int started = 0;
    int delivered = 0;
    QImage image;
    QByteArray jpeg;
};

RunOutcome runOnce(ProcessorFinalImage &thread)
{
    QSignalSpy started(&thread, &ProcessorFinalImage::started);
    QSignalSpy done(&thread, &ProcessorFinalImage::finalImageDone);
    thread.startRun();
    EXPECT_TRUE(thread.wait(60000));
    QTest::qWait(10); // deliver the queued signals
    RunOutcome run;
    run.started = started.count();
    run.delivered = done.count();
    if (!done.isEmpty()) {
        run.image = done.first().at(0).value<QImage>();
        run.jpeg = done.first().at(1).toByteArray();
    }
    return run;
}

bool colourNear(QRgb pixel, QRgb expected, int tolerance)
{
    return std::abs(qRed(pixel) - qRed(expected)) <= tolerance
        && std::abs(qGreen(pixel) - qGreen(expected)) <= tolerance
        && std::abs(qBlue(pixel) - qBlue(expected)) <= tolerance;
}

struct CanvasCase
{
    const char *name;
    qreal width;
    qreal height;
    QSize expected; ///< qRound: halves away from zero
};
GLIM_CASE_NAME(CanvasCase, name);

class FinalCanvasSizeTest : public ::testing::TestWithParam<CanvasCase>
{
};

TEST_P(FinalCanvasSizeTest, PictureHasTheRoundedCanvasSize)
{
    const CanvasCase c = GetParam();
    ProcessorFinalImage thread;
    thread.settings = canvasSettings(c.width, c.height);
    const RunOutcome run = runOnce(thread);
    ASSERT_EQ(run.delivered, 1);
    EXPECT_EQ(run.image.size(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fractions, FinalCanvasSizeTest,
    ::testing::Values(CanvasCase {"400.5x300.5", 400.5, 300.5, QSize(401, 301)},
                      CanvasCase {"399.4x299.6", 399.4, 299.6, QSize(399, 300)},
                      CanvasCase {"1x0.5", 1.0, 0.5, QSize(1, 1)}));

TEST(ProcessorFinalImageTest, UncoveredCanvasKeepsTheFillValue)
{
    ProcessorFinalImage thread;
    thread.settings = canvasSettings(64, 48);
    const RunOutcome run = runOnce(thread);
    ASSERT_EQ(run.delivered, 1);
    // The opaque colour 0xFF000003, through the JPEG round trip.
    EXPECT_TRUE(colourNear(run.image.pixel(32, 24), 0xFF000003u, 1))
        << std::hex << run.image.pixel(32, 24);
    EXPECT_EQ(qAlpha(run.image.pixel(32, 24)), 255);
}

TEST(ProcessorFinalImageTest, PaintsLayersUnscaledAtCentrePlusOffsetInOrder)
{
    ProcessorFinalImage thread;
    CompositionSettings settings = canvasSettings(400, 300);
    settings.background = solidImage(400, 300, QColor(0, 0, 255));
    settings.shadow = solidImage(40, 30, Qt::white);
    settings.shadowOffset = QPointF(-10, -20);
    // The cut-out overlaps the shadow's lower right quarter and is painted over it.
    settings.cutout = solidImage(40, 30, Qt::red);
    settings.cutoutOffset = QPointF(10, -5);
    settings.logo = solidImage(20, 20, Qt::green);
    settings.logoOffset = QPointF(100, 100);
    thread.settings = settings;
    const RunOutcome run = runOnce(thread);
    ASSERT_EQ(run.delivered, 1);
    const QImage &picture = run.image;
    // The shadow's top-left corner lands on (200 - 10, 150 - 20).
    EXPECT_TRUE(colourNear(picture.pixel(191, 131), qRgb(255, 255, 255), 40));
    EXPECT_TRUE(colourNear(picture.pixel(188, 128), qRgb(0, 0, 255), 40));
    EXPECT_TRUE(colourNear(picture.pixel(205, 150), qRgb(255, 255, 255), 40));
    EXPECT_TRUE(colourNear(picture.pixel(220, 155), qRgb(255, 0, 0), 40));
    EXPECT_TRUE(colourNear(picture.pixel(310, 260), qRgb(0, 255, 0), 40));
    EXPECT_TRUE(colourNear(picture.pixel(50, 50), qRgb(0, 0, 255), 40));
}

TEST(ProcessorFinalImageTest, DeliversTheDecodedJpegItHandsOver)
{
    ProcessorFinalImage thread;
    CompositionSettings settings = canvasSettings(320, 240);
    QImage noise(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) % 256));
    settings.background = noise;
    settings.maxFileSize = 20;
    thread.settings = settings;
    const RunOutcome run = runOnce(thread);
    ASSERT_EQ(run.delivered, 1);
    EXPECT_LE(run.jpeg.size(), 20 * 1024);
    EXPECT_EQ(run.image, QImage::fromData(run.jpeg, "JPEG"));
    EXPECT_NE(run.image.convertToFormat(QImage::Format_RGB32), noise);
    EXPECT_TRUE(thread.hasResult());
    EXPECT_EQ(thread.jpegBytes(), run.jpeg);
    EXPECT_FALSE(thread.triedQualities().isEmpty());
}

TEST(ProcessorFinalImageTest, AppliesTheHighlightDabsToTheCutOut)
{
    ProcessorFinalImage thread;
    CompositionSettings settings = canvasSettings(100, 100);
    settings.cutout = solidImage(60, 60, QColor(80, 80, 80));
    settings.cutoutOffset = QPointF(-30, -30);
    settings.fullyHighlitImage = solidImage(60, 60, QColor(250, 250, 250, 0));
    settings.highlightPoints = {{QPointF(30, 30), 20, 80}};
    thread.settings = settings;
    const RunOutcome run = runOnce(thread);
    ASSERT_EQ(run.delivered, 1);
    // At the dab's centre the layer shows with alpha 80: 80 + (250 - 80) x 80 / 255 = 133.
    EXPECT_NEAR(qRed(run.image.pixel(50, 50)), 133, 6);
    EXPECT_NEAR(qRed(run.image.pixel(25, 25)), 80, 6);
}

TEST(ProcessorFinalImageTest, WithoutACutOutOrACanvasNothingIsSent)
{
    CompositionSettings noCutout = canvasSettings(100, 100);
    noCutout.cutout = QImage();
    noCutout.background = solidImage(100, 100, Qt::blue);
    CompositionSettings noCanvas = canvasSettings(100, 100);
    noCanvas.canvasRect = QRectF(0, 0, 100, 0.4);
    for (const CompositionSettings &settings : {noCutout, noCanvas}) {
        ProcessorFinalImage thread;
        thread.settings = settings;
        const RunOutcome run = runOnce(thread);
        EXPECT_EQ(run.started, 0);
        EXPECT_EQ(run.delivered, 0);
        EXPECT_FALSE(thread.hasResult());
    }
}

TEST(ProcessorFinalImageTest, AbortRightAfterStartDeliversNothing)
{
    ProcessorFinalImage thread;
    thread.settings = canvasSettings(200, 150);
    for (int attempt = 0; attempt < 5; ++attempt) {
        QSignalSpy done(&thread, &ProcessorFinalImage::finalImageDone);
        thread.startRun();
        thread.abort();
        ASSERT_TRUE(thread.wait(60000));
        QTest::qWait(5);
        EXPECT_EQ(done.count(), 0) << "attempt " << attempt;
        EXPECT_FALSE(thread.hasResult());
    }
    // The next run is not disturbed by the earlier aborts.
    EXPECT_EQ(runOnce(thread).delivered, 1);
}

TEST(ProcessorFinalImageTest, AbortDuringTheBackgroundBlurEndsTheRunWithoutAPicture)
{
    ProcessorFinalImage thread;
    CompositionSettings settings = canvasSettings(200, 150);
    // The strongest blur on a photograph's size: the run takes most of a second in an optimised
    // build, far longer than the abort takes to arrive once the run has started.
    settings.background = solidImage(1600, 1200, QColor(10, 120, 200));
    settings.compressBackground = 5;
    thread.settings = settings;

    // The run emits `started` on its own thread, possibly before a wait for the signal would
    // begin: note it there, before the start, and wait for the note.
    std::atomic<bool> started {false};
    QObject::connect(
        &thread, &ProcessorFinalImage::started, &thread, [&started] { started = true; },
        Qt::DirectConnection);
    QSignalSpy done(&thread, &ProcessorFinalImage::finalImageDone);
    thread.startRun();
    ASSERT_TRUE(waitUntil([&started] { return started.load(); }, 10000));
    thread.abort();
    // No time bound: how soon the blur notices depends on the machine's load (it checks before
    // each line, not while it converts the pixels); what matters is that nothing is delivered.
    ASSERT_TRUE(thread.wait(60000));
    QTest::qWait(10);
    EXPECT_EQ(done.count(), 0);
    EXPECT_FALSE(thread.hasResult());

    // The next run starts from the copied settings again and completes.
    thread.settings.background = solidImage(200, 150, QColor(10, 120, 200));
    const RunOutcome next = runOnce(thread);
    ASSERT_EQ(next.delivered, 1);
    EXPECT_TRUE(colourNear(next.image.pixel(100, 75), qRgb(10, 120, 200), 8));
}

} // namespace
