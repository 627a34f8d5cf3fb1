/*
 * Exercises how the zoom canvas turns mouse, tablet, leave and context-menu events into tool
 * calls, and how it paints brush outlines, pending strokes, the wash flash and the status-mask
 * overlay. The fixture opens a sized harness window and waits for it to be exposed so the canvas
 * has a layout before the test starts. Each test then creates a ModelImage, and installs tools
 * through addTool, which lets queued events run because installing a tool can move the canvas.
 * RecordingTool logs every handler call, FixedBrushSettings fixes the brush size, and system beeps
 * go into a counter so refusals can be counted. Tests that change the model's resolution, status
 * image or wash action put them back before returning.
 */
#include "workspace/GmZoomWidget.h"

#include "model/BrushSettings.h"
#include "model/GmBrushing.h"
#include "model/GmModel.h"
#include "model/GmStatusArray.h"
#include "platform/SystemBeep.h"
#include "workspace/CvWorkspace.h"
#include "workspace/ImageView.h"
#include "workspace/ViewOptions.h"

#include "workspace/ModelImage.h"
#include "workspace/TestTool.h"
#include "workspace/WorkspaceHarness.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QSlider>
#include <QTabBar>
#include <QTabletEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Counts beeps routed here by the fixture; each fixture constructor resets it, so tests compare
// absolute counts.
int beeps = 0;
void countBeep()
{
    ++beeps;
}

/// A tool that records what the canvas hands it: the image point and the previous button state
/// of every event, and can be a brush.
class RecordingTool : public TestTool
{
public:
    // `brush` picks both the tool's name and its isBrush answer; `tabs` is passed to TestTool as
    // the view tabs the tool works on.
    RecordingTool(bool brush, ImageView::ViewTabs tabs = ImageView::Workspace)
        : TestTool(brush ? "Recording Brush" : "Recording", "", tabs, nullptr), brush_(brush)
    {
    }

    void mousePress(const QMouseEvent *, ImagePointF at) override { record("press", at); }
    void mouseMove(const QMouseEvent *, ImagePointF at) override { record("move", at); }
    void mouseRelease(const QMouseEvent *, ImagePointF at) override { record("release", at); }
    void mouseDoubleClick(const QMouseEvent *, ImagePointF at) override { record("double", at); }
    bool isBrush() const override { return brush_; }
    QColor outlineColour() const override { return QColor(0, 200, 0); }
    bool isEnabled() const override { return enabled; }

    // These three lists run in parallel: entry i of events, points and previous all describe the
    // same handler call.
    QStringList events;
    QList<QPointF> points;
    QList<int> previous;
    // Tests set this to false to make isEnabled refuse the tool; the canvas is then expected to
    // beep and call no handler.
    bool enabled = true;

private:
    // previousButtonState is read at call time, so for a release it shows whether the button went
    // down and came up in place (Pressed) or moved between (Dragged).
    void record(const char *kind, ImagePointF at)
    {
        events.append(QString::fromLatin1(kind));
        points.append(QPointF(at.x, at.y));
        previous.append(previousButtonState);
    }

    bool brush_;
};

/// A brush size panel for the outline tests.
class FixedBrushSettings : public BrushSettings
{
public:
    // applySize ignores changes and strength is always 0, so only the constructor's size reaches
    // the outline; `held` is what sliderPressed reports.
    explicit FixedBrushSettings(int brushSize) : brushSize_(brushSize) { }
    bool held = false;

protected:
    int size() const override { return brushSize_; }
    int strength() const override { return 0; }
    void applySize(int) override { }
    bool sliderPressed() const override { return held; }

private:
    int brushSize_;
};

class ZoomCanvasInputTest : public ::testing::Test
{
protected:
    ZoomCanvasInputTest()
    {
        // Beeps go to the counter before anything can beep; the destructor clears the hook again.
        platform::SystemBeep::setSound(countBeep);
        beeps = 0;
        harness.resize(1000, 800);
        harness.show();
        // Run alone, a test would otherwise read the canvas before its first layout.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&harness));
        QCoreApplication::processEvents();
        // The harness's image view owns the canvas; the fixture keeps only a raw pointer to it.
        canvas = harness.imageView()->workspacePage()->zoomCanvas();
    }
    ~ZoomCanvasInputTest() override { platform::SystemBeep::setSound(nullptr); }

    RecordingTool *addTool(bool brush, ImageView::ViewTabs tabs = ImageView::Workspace)
    {
        // The harness takes ownership of the tool and hands back a pointer that stays usable for
        // the test.
        RecordingTool *tool = harness.addTool(std::make_unique<RecordingTool>(brush, tabs), tabs);
        tool->installSlot();
        // Installing a tool fills the options bar, which may move the canvas.
        QCoreApplication::processEvents();
        return tool;
    }

    /// Sets the zoom and lets the canvas settle into its new size.
    void place(double zoomValue)
    {
        // true makes the value an absolute zoom; running events afterwards lets the layout resize
        // the canvas, so imageRectangle already reflects the new zoom.
        canvas->setZoom(true, zoomValue);
        QCoreApplication::processEvents();
    }

    WorkspaceHarness harness;
    GmZoomWidget *canvas = nullptr;
};

TEST_F(ZoomCanvasInputTest, DirtyImageRectanglesGrowByTheirHintAfterScaling)
{
    ModelImage image(QSize(200, 100));
    place(2.0);
    // Expected rectangles are built relative to the image's top-left, because the image sits at an
    // offset inside the canvas.
    const QPoint origin = canvas->imageRectangle().topLeft();
    // At zoom 2 the 1 x 1 image rectangle at (10, 10) becomes canvas (20, 20, 2, 2); Exact keeps
    // it, Outline grows it by 2 on each side to (18, 18, 6, 6), Handles by 5 to (15, 15, 12, 12).
    const QPair<GmModel::DirtyHint, QRect> cases[] = {
        {GmModel::DirtyExact, QRect(20, 20, 2, 2)},
        {GmModel::DirtyOutline, QRect(18, 18, 6, 6)},
        {GmModel::DirtyHandles, QRect(15, 15, 12, 12)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(canvas->dirtyCanvasRect(ImageRectF(10, 10, 1, 1), c.first),
                  c.second.translated(origin))
            << c.first;
}

TEST_F(ZoomCanvasInputTest, CanvasPointsReachTheToolInImageCoordinates)
{
    ModelImage image(QSize(1200, 1000));
    RecordingTool *tool = addTool(false);
    // A 600 x 500 image centred in an 800 x 600 viewport lies at (100, 50).
    canvas->parentWidget()->resize(800, 600);
    canvas->setZoom(true, 0.5);
    ASSERT_EQ(canvas->imageRectangle().topLeft(), QPoint(100, 50));

    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(300, 250));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(300, 250));
    ASSERT_EQ(tool->events, QStringList({"press", "release"}));
    // Canvas (300, 250) minus origin (100, 50) is (200, 200); dividing by zoom 0.5 gives image
    // point (400, 400).
    EXPECT_EQ(tool->points.at(0), QPointF(400, 400));
    // The release after a press with no movement reports Pressed as its previous state.
    EXPECT_EQ(tool->previous.at(1), GmTool::Pressed);

    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(300, 250));
    // A move built by hand, with LeftButton held in its button state, so the canvas sees a drag
    // between press and release.
    QMouseEvent drag(QEvent::MouseMove, QPointF(310, 250), canvas->mapToGlobal(QPointF(310, 250)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &drag);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(310, 250));
    EXPECT_EQ(tool->previous.last(), GmTool::Dragged);
    // The calls so far are press, release, press, move, release, so index 3 is the move: (310 -
    // 100) / 0.5 = 420, and y stays at 400.
    EXPECT_EQ(tool->points.at(3), QPointF(420, 400));
    EXPECT_EQ(beeps, 0);
}

TEST_F(ZoomCanvasInputTest, ARefusedPressBeepsOnceAndTheToolHearsNothing)
{
    ModelImage image(QSize(400, 300));
    RecordingTool *tool = addTool(false);
    tool->enabled = false;
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseMove(canvas, QPoint(60, 60));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    // Only the refused press beeps; the following move and release are swallowed, and the tool's
    // button state stays Released.
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(tool->events.isEmpty());
    EXPECT_EQ(tool->currentButtonState(), GmTool::Released);

    // A tool that works elsewhere only is refused on the Workspace tab in the same way.
    tool->enabled = true;
    // This tool works only on the Compose tab; tab index 0 is then selected and checked to be
    // Workspace before pressing.
    RecordingTool *composer = addTool(false, ImageView::Compose);
    harness.imageView()->viewTabBar()->setCurrentIndex(0);
    ASSERT_EQ(harness.imageView()->currentViewTab(), ImageView::Workspace);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    // The second refusal raises the count to 2, and the Compose-only tool receives no call.
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(composer->events.isEmpty());
}

TEST_F(ZoomCanvasInputTest, ARightClickShowsNoMenuButStillReachesTheTool)
{
    ModelImage image(QSize(400, 300));
    RecordingTool *tool = addTool(false);
    // A right click is delivered to the tool as press and release; accepting the context menu
    // event that follows keeps it from reaching a parent that could show a menu.
    QTest::mouseClick(canvas, Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(40, 40),
                           canvas->mapToGlobal(QPoint(40, 40)));
    QApplication::sendEvent(canvas, &menu);
    EXPECT_TRUE(menu.isAccepted());
    EXPECT_EQ(tool->events, QStringList({"press", "release"}));
}

TEST_F(ZoomCanvasInputTest, PenPressureIsRecordedForBrushesWithTheOptionOn)
{
    ModelImage image(QSize(400, 300));
    // Sends one tablet press with the given pressure and pointer type, and returns whether the
    // canvas accepted it; an ignored tablet press is resent by Qt as a mouse event.
    const auto pen = [&](double pressure, QPointingDevice::PointerType type) {
        const QPointingDevice device(QStringLiteral("pen"), 7, QInputDevice::DeviceType::Stylus,
                                     type, QInputDevice::Capability::Pressure, 1, 3);
        QTabletEvent e(QEvent::TabletPress, &device, QPointF(20, 20), QPointF(20, 20), pressure, 0,
                       0, 0, 0, 0, Qt::NoModifier, Qt::LeftButton, Qt::LeftButton);
        QApplication::sendEvent(canvas, &e);
        return e.isAccepted();
    };
    // Pressure state is static in BrushSettings and outlives a single test, so it is reset before
    // the cases below.
    BrushSettings::setPressureActive(false);
    BrushSettings::setPressureFactor(0);

    addTool(false);
    EXPECT_FALSE(pen(0.7, QPointingDevice::PointerType::Pen)); // ignored: becomes a mouse event
    EXPECT_DOUBLE_EQ(BrushSettings::pressureFactor(), 0.0);

    // With a brush, neither the option off nor an eraser changes the factor; only a pen with the
    // option on records 0.7 and makes pressure active.
    addTool(true);
    harness.services.tabletPressure = false;
    pen(0.7, QPointingDevice::PointerType::Pen);
    EXPECT_DOUBLE_EQ(BrushSettings::pressureFactor(), 0.0);
    harness.services.tabletPressure = true;
    pen(0.7, QPointingDevice::PointerType::Eraser);
    EXPECT_DOUBLE_EQ(BrushSettings::pressureFactor(), 0.0);
    pen(0.7, QPointingDevice::PointerType::Pen);
    EXPECT_DOUBLE_EQ(BrushSettings::pressureFactor(), 0.7);
    EXPECT_TRUE(BrushSettings::pressureActive());

    // Zero is recorded as the factor without making pressure active.
    BrushSettings::setPressureActive(false);
    pen(0.0, QPointingDevice::PointerType::Pen);
    EXPECT_DOUBLE_EQ(BrushSettings::pressureFactor(), 0.0);
    EXPECT_FALSE(BrushSettings::pressureActive());
}

TEST_F(ZoomCanvasInputTest, LeavingWithABrushErasesTheOutlineAndShowsTheSmallCross)
{
    ModelImage image(QSize(400, 300));
    FixedBrushSettings brush(10);
    addTool(true);
    QTest::mouseMove(canvas, QPoint(100, 100));
    // Grabbing forces a paint, and the outline rectangle is set during painting.
    canvas->grab();
    EXPECT_TRUE(canvas->lastOutlineRectangle().isValid());

    // Leaving the canvas clears the outline and sets a 32 x 32 cross cursor with its hotspot at
    // (8, 8): its arms are in the tool's outline colour at (14, 8) and (8, 2), while its centre
    // and far corner are transparent.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(canvas, &leave);
    EXPECT_FALSE(canvas->lastOutlineRectangle().isValid());
    const QCursor cross = canvas->cursor();
    EXPECT_EQ(cross.hotSpot(), QPoint(8, 8));
    const QImage picture = cross.pixmap().toImage();
    ASSERT_EQ(picture.size(), QSize(32, 32));
    EXPECT_EQ(picture.pixelColor(14, 8), QColor(0, 200, 0));
    EXPECT_EQ(picture.pixelColor(8, 2), QColor(0, 200, 0));
    EXPECT_EQ(picture.pixelColor(8, 8).alpha(), 0);
    EXPECT_EQ(picture.pixelColor(20, 20).alpha(), 0);
}

TEST_F(ZoomCanvasInputTest, ASmallBrushRepaintsAnEightPixelRadius)
{
    ModelImage image(QSize(400, 300));
    place(1.0);
    FixedBrushSettings brush(2);
    addTool(true);
    // A brush of size 2 is drawn with the 8-pixel minimum radius checked below.
    const QPoint origin = canvas->imageRectangle().topLeft();
    QTest::mouseMove(canvas, origin + QPoint(100, 100));
    canvas->grab();
    // R = 8 working pixels at s = 1: (92, 92) to (108, 108), grown by 0.5 and 1 and aligned.
    EXPECT_EQ(canvas->lastOutlineRectangle(), QRect(origin + QPoint(90, 90), QSize(20, 20)));
}

/// The canvas pixel at canvas point `p` as the next paint draws it.
QColor pixelAt(GmZoomWidget *canvas, QPoint p)
{
    // Each call grabs the whole canvas and so renders a fresh paint; the wash test relies on this
    // to advance its pulse.
    return canvas->grab().toImage().pixelColor(p);
}

TEST_F(ZoomCanvasInputTest, TheBrushFootprintShowsOnlyWhenWorkingPixelsAreLargerThanScreenPixels)
{
    ModelImage image(QSize(400, 300));
    FixedBrushSettings brush(40);
    addTool(true);
    struct Case
    {
        double zoom;
        unsigned pixelCount; ///< picks the working divisor
        bool footprint;
    };
    // A large pixel count at zoom 1 is expected to show the footprint, and a small count at zoom
    // 0.5 to hide it.
    const Case cases[] = {{1.0, 5000000, true}, {0.5, 1000, false}};
    for (const Case &c : cases) {
        GmModel::instance().chooseResolution(c.pixelCount);
        place(c.zoom);
        const QPoint mouse = canvas->imageRectangle().topLeft() + QPoint(60, 60);
        QTest::mouseMove(canvas, mouse);
        const QColor inside = pixelAt(canvas, mouse + QPoint(2, 1));
        // Grey 128 under the green outline colour at alpha 25, or the bare grey.
        EXPECT_EQ(inside.green(), c.footprint ? 135 : 128) << c.zoom;
        EXPECT_EQ(inside.red(), c.footprint ? 115 : 128) << c.zoom;
    }
    // The resolution is model-wide, so the test restores the 1000-pixel choice for later tests.
    GmModel::instance().chooseResolution(1000);
}

TEST_F(ZoomCanvasInputTest, WaitingStrokesAreDrawnAtHalfAlphaWithoutAStatusImage)
{
    ModelImage image(QSize(400, 300));
    place(1.0);
    FixedBrushSettings brush(10);
    GmBrushing stroke(QColor(255, 0, 0));
    // A stroke begun at image (50, 50) and not yet handed on is still drawn by the canvas.
    stroke.brushing().beginStroke(ImagePointF(50, 50));
    // Red is 255 * 128 / 255 + 128 * 127 / 255, about 192; green and blue are 128 * 127 / 255,
    // about 64.
    const QColor painted = pixelAt(canvas, canvas->imageRectangle().topLeft() + QPoint(50, 50));
    // The stroke's own red at the pen's alpha of 128 over grey 128.
    EXPECT_NEAR(painted.red(), 192, 1);
    EXPECT_NEAR(painted.green(), 64, 1);
    EXPECT_NEAR(painted.blue(), 64, 1);
}

TEST_F(ZoomCanvasInputTest, TheWashFlashesFromYellowTowardsBlackInStepsOfFifteen)
{
    ModelImage image(QSize(400, 300));
    place(1.0);
    canvas->grab();
    QAction *wash = nullptr;
    // The wash action is found by its text among the canvas's actions.
    for (QAction *action : canvas->actions())
        if (action->text() == QLatin1String("wash"))
            wash = action;
    ASSERT_NE(wash, nullptr);
    EXPECT_EQ(wash->shortcut(), QKeySequence(QStringLiteral("Shift+F6")));
    wash->setChecked(true);
    const QPoint inside = canvas->imageRectangle().topLeft() + QPoint(10, 10);
    // Grey 128 under (v, v, 0) at alpha 70 for v = 255, 240, 225.
    for (int pulse : {255, 240, 225}) {
        const QColor flashed = pixelAt(canvas, inside);
        // For pulse 255: 128 + 127 * 70 / 255 gives about 162.9 red; blue has no pulse part, so it
        // is 128 * 185 / 255, about 92.9, at every step.
        EXPECT_NEAR(flashed.red(), 128 + (pulse - 128) * 70 / 255.0, 1.0) << pulse;
        EXPECT_NEAR(flashed.blue(), 128 * 185 / 255.0, 1.0) << pulse;
    }
    wash->setChecked(false);
}

/// An engine status image over bytes of the test: keep everywhere, delete and blend squares.
struct StatusSquares
{
    // The size matches the ModelImage made in the overlay test, so status and image pixels line up
    // one to one.
    static constexpr int width = 400;
    static constexpr int height = 300;
    // bytes is declared before record, so it is filled before record stores bytes.data(); the row
    // stride equals the width.
    explicit StatusSquares(QRect deleted, QRect blended)
        : bytes(std::size_t(width) * height, NyStatusKeep), record {width, height, width,
                                                                    NyFormatStatus, bytes.data()}
    {
        fill(deleted, NyStatusDelete);
        // Blended pixels also carry the forced-edge flag.
        fill(blended, NyStatusBlend | NyStatusForcedEdge);
    }
    void fill(QRect r, NyPixelStatus value)
    {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                bytes[std::size_t(y) * width + x] = value;
    }
    std::vector<NyPixelStatus> bytes;
    NyImage record;
};

TEST_F(ZoomCanvasInputTest, TheOverlayShowsTheMaskColoursAtTheViewOptionsOpacity)
{
    harness.services.colors["Delete Mask"] = QColor(255, 0, 0);
    harness.services.colors["Blend Mask"] = QColor(0, 0, 255);
    ModelImage image(QSize(StatusSquares::width, StatusSquares::height));
    place(2.0);
    StatusSquares status(QRect(10, 10, 10, 10), QRect(30, 10, 10, 10));
    GmModel &model = GmModel::instance();
    model.setStatusImage(&status.record);
    QSlider *opacity = harness.viewOptions()->opacitySliderWidget();
    const QPoint origin = canvas->imageRectangle().topLeft();
    // Status pixel (x, y) covers canvas pixels (2x, 2y) to (2x + 1, 2y + 1) at zoom 2.
    const QPoint deleted = origin + QPoint(2 * 19 + 1, 2 * 10);
    const QPoint blended = origin + QPoint(2 * 30, 2 * 19 + 1);
    const QPoint kept = origin + QPoint(2 * 20, 2 * 10);

    const auto over
        = [](double colour, double alpha) { return colour * alpha + 128 * (1 - alpha); };
    for (int value : {ViewOptions::opacityMinimum, 154, ViewOptions::opacityMaximum}) {
        opacity->setValue(value);
        // The slider's range maps to alpha 0 at the minimum and 1 at the maximum.
        const double alpha = double(value - ViewOptions::opacityMinimum)
            / (ViewOptions::opacityMaximum - ViewOptions::opacityMinimum);
        // The mask colour with its saturation scaled by sqrt(alpha), at alpha, over grey 128.
        const double faded = 255 * (1 - std::sqrt(alpha));
        const QImage picture = canvas->grab().toImage();
        const QColor d = picture.pixelColor(deleted);
        EXPECT_NEAR(d.red(), over(255, alpha), 1.5) << value;
        EXPECT_NEAR(d.green(), over(faded, alpha), 1.5) << value;
        EXPECT_NEAR(d.blue(), over(faded, alpha), 1.5) << value;
        const QColor b = picture.pixelColor(blended);
        EXPECT_NEAR(b.red(), over(faded, alpha), 1.5) << value;
        EXPECT_NEAR(b.blue(), over(255, alpha), 1.5) << value;
        EXPECT_EQ(picture.pixelColor(kept), QColor(128, 128, 128)) << value;
    }
    // Clearing the status image and refreshing the array keeps the overlay from reaching later
    // tests.
    model.setStatusImage(nullptr);
    model.statusArray()->refresh();
}

} // namespace
