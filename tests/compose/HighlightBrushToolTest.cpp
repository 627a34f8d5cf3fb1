/*
 * Tests the highlight brush tool through the signals it emits. Each test feeds in a cut-out by
 * emitting the cut-out object's offset and image signals. It then paints dabs through canvasPress
 * and canvasRelease, and reads the results from three signal spies: the shown image, the reported
 * list of highlight points and the highlight layer. The layer comes some time after the cut-out,
 * so waitForLayer spins until one more layer has been emitted. Until then, dabs are only recorded.
 * The fixture finds the size and intensity sliders on the options page by child order and expects
 * exactly two.
 */
#include "compose/HighlightBrushTool.h"

#include "ComposeFixtures.h"
#include "EffectsFixtures.h"
#include "compose/CutOutObject.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QSlider>

namespace {

using composefixtures::DocumentTest;
using composefixtures::waitUntil;
using effectsfixtures::cutOut;

// Flat colour of the test cut-out; tests compare red or brightness against it to see that a dab
// lightened a pixel.
constexpr QColor kObjectColour(120, 110, 100);

// A 100 by 80 cut-out filled with kObjectColour over its whole rectangle, built fresh on each call
// so tests can compare against an untouched copy.
QImage object()
{
    return cutOut(100, 80, {QRect(0, 0, 100, 80)}, kObjectColour);
}

// Sum of the red, green and blue channels, from 0 to 765, ignoring alpha; used only to compare
// lightness between two images.
int brightness(const QImage &image, QPoint at)
{
    const QRgb pixel = image.pixel(at);
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel);
}

class HighlightBrushToolTest : public DocumentTest
{
protected:
    // Spies are attached before any test step, so every emission from the start is recorded.
    void SetUp() override
    {
        view = std::make_unique<GlimWidget>();
        tool = std::make_unique<HighlightBrushTool>(nullptr, nullptr, view.get());
        const auto sliders = tool->optionsPage()->findChildren<QSlider *>();
        ASSERT_EQ(sliders.size(), 2);
        // The first slider found is taken as size and the second as intensity; the reset test's
        // defaults of 13 and 45 depend on this order.
        sizeSlider = sliders.at(0);
        intensitySlider = sliders.at(1);
        // shown records imageHighlighted, reported records highlightPointsChanged and layers
        // records fullyHighlitImageChanged; each helper below reads the last entry of one of them.
        shown = std::make_unique<QSignalSpy>(tool.get(), &HighlightBrushTool::imageHighlighted);
        reported
            = std::make_unique<QSignalSpy>(tool.get(), &HighlightBrushTool::highlightPointsChanged);
        layers = std::make_unique<QSignalSpy>(tool.get(),
                                              &HighlightBrushTool::fullyHighlitImageChanged);
    }

    void TearDown() override
    {
        // The tool is destroyed before the view it was given, and both before the document fixture
        // cleans up.
        tool.reset();
        view.reset();
        DocumentTest::TearDown();
    }

    /// A new cut-out (offset first, then the image, as the cut-out object announces them).
    void giveCutOut(const QImage &image, QPointF offset = QPointF(0, 0))
    {
        emit view->cutOutObject()->generatedImageOffsetChanged(offset);
        emit view->cutOutObject()->generatedImageChanged(image);
    }

    bool waitForLayer()
    {
        // The count is taken first, so a layer emitted before the call does not satisfy the wait;
        // returns false if waitUntil gives up.
        const int before = layers->size();
        return waitUntil([&] { return layers->size() > before; });
    }

    void dab(QPointF scenePoint)
    {
        // The event's own positions are left empty because the tool is handed the scene point
        // directly; the same press event serves for the release.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(), QPointF(), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        tool->canvasPress(&press, scenePoint);
        tool->canvasRelease(&press, scenePoint);
    }

    // The caller must make sure the spy is not empty; last() on an empty list is not allowed.
    QImage lastShown() const { return shown->last().at(0).value<QImage>(); }
    QList<HighlightPoint> lastReported() const
    {
        return reported->last().at(0).value<QList<HighlightPoint>>();
    }

    std::unique_ptr<GlimWidget> view;
    std::unique_ptr<HighlightBrushTool> tool;
    QSlider *sizeSlider = nullptr;
    QSlider *intensitySlider = nullptr;
    std::unique_ptr<QSignalSpy> shown;
    std::unique_ptr<QSignalSpy> reported;
    std::unique_ptr<QSignalSpy> layers;
};

TEST_F(HighlightBrushToolTest, ResetPutsTheSlidersInTheirMiddles)
{
    // Starting values 13 and 45; imageClosed must bring moved sliders back to exactly these.
    EXPECT_EQ(sizeSlider->value(), 13);
    EXPECT_EQ(intensitySlider->value(), 45);
    sizeSlider->setValue(25);
    intensitySlider->setValue(10);
    emit view->imageClosed();
    EXPECT_EQ(sizeSlider->value(), 13);
    EXPECT_EQ(intensitySlider->value(), 45);
}

TEST_F(HighlightBrushToolTest, DabsPaintedBeforeTheLayerAppearAndAreReportedWhenItArrives)
{
    // Offset (-50, -40) maps a scene point to the cut-out pixel at scene minus offset: (0, 0) to
    // (50, 40) and (-30, -20) to (20, 20).
    giveCutOut(object(), QPointF(-50, -40));
    const int shownBefore = shown->size();
    dab(QPointF(0, 0)); // cut-out pixel (50, 40)
    dab(QPointF(-30, -20));
    // Only recorded: nothing new is shown and nothing reported yet.
    EXPECT_EQ(shown->size(), shownBefore);

    // Once the layer arrives, both recorded dabs are reported with the slider values in force when
    // they were painted.
    ASSERT_TRUE(waitForLayer());
    ASSERT_FALSE(reported->isEmpty());
    const QList<HighlightPoint> points = lastReported();
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points.at(0).pos, QPointF(50, 40));
    EXPECT_EQ(points.at(0).size, 13);
    EXPECT_EQ(points.at(0).intensity, 45);
    EXPECT_EQ(points.at(1).pos, QPointF(20, 20));
    // The layer goes out with every alpha 0, its colours kept.
    const QImage layer = layers->last().at(0).value<QImage>();
    EXPECT_EQ(qAlpha(layer.pixel(50, 40)), 0);
    // Red above the cut-out's 120 shows the layer carries a lightened colour, held back only by
    // its zero alpha.
    EXPECT_GT(qRed(layer.pixel(50, 40)), kObjectColour.red());
    // Both dabs show at once, brighter than the plain cut-out away from them.
    const QImage highlighted = lastShown();
    EXPECT_GT(brightness(highlighted, QPoint(50, 40)), brightness(object(), QPoint(50, 40)));
    EXPECT_GT(brightness(highlighted, QPoint(20, 20)), brightness(object(), QPoint(20, 20)));
    // (90, 75) is far from both dabs, so that pixel must match the plain cut-out exactly.
    EXPECT_EQ(highlighted.pixel(90, 75), object().pixel(90, 75));
}

// With the layer ready, a dab is reported and shown at once. A second dab on the same point
// stacks, so the list grows to two and the pixel gets brighter again.
TEST_F(HighlightBrushToolTest, EachDabOnAReadyLayerIsReportedAndShown)
{
    giveCutOut(object());
    ASSERT_TRUE(waitForLayer());
    dab(QPointF(30, 30));
    ASSERT_EQ(lastReported().size(), 1);
    const int once = brightness(lastShown(), QPoint(30, 30));
    dab(QPointF(30, 30));
    ASSERT_EQ(lastReported().size(), 2);
    EXPECT_GT(brightness(lastShown(), QPoint(30, 30)), once);
}

TEST_F(HighlightBrushToolTest, HeldBrushAddsAboutTenDabsASecond)
{
    giveCutOut(object());
    ASSERT_TRUE(waitForLayer());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(), QPointF(), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    tool->canvasPress(&press, QPointF(40, 40));
    // qWait runs the event loop so the tool's repeat can fire while the press is held. One second
    // should give the first dab plus 8 to 11 repeats, a range that allows for timer jitter.
    QTest::qWait(1000);
    tool->canvasRelease(&press, QPointF(40, 40));
    const int count = lastReported().size();
    EXPECT_GE(count, 1 + 8);
    EXPECT_LE(count, 1 + 11);
    QTest::qWait(250); // released: no more dabs
    EXPECT_EQ(lastReported().size(), count);
}

TEST_F(HighlightBrushToolTest, ClearEmptiesTheListAndShowsThePlainCutOut)
{
    giveCutOut(object());
    ASSERT_TRUE(waitForLayer());
    dab(QPointF(30, 30));
    // Reset also clears the tool, so an empty list is reported and the plain cut-out is shown
    // again.
    emit view->imageClosed(); // reset: sliders and clear()
    EXPECT_TRUE(lastReported().isEmpty());
    EXPECT_EQ(lastShown(), object());
}

TEST_F(HighlightBrushToolTest, NewCutOutDropsTheDabsAndASharpenedOneKeepsThem)
{
    giveCutOut(object());
    ASSERT_TRUE(waitForLayer());
    dab(QPointF(30, 30));

    QImage sharper = object();
    sharper.fill(QColor(100, 90, 80));
    // A sharpened image keeps the dabs: after its new layer, the one dab is still reported and
    // redrawn on the darker image, while a pixel away from it shows the sharper colour.
    tool->imageSharpened(sharper);
    ASSERT_TRUE(waitForLayer());
    EXPECT_EQ(lastReported().size(), 1);
    const QImage repainted = lastShown();
    EXPECT_EQ(repainted.pixel(90, 75), sharper.pixel(90, 75));
    EXPECT_GT(brightness(repainted, QPoint(30, 30)), brightness(sharper, QPoint(30, 30)));

    // A cut-out from the cut-out object empties the list at once, before its layer comes.
    giveCutOut(object());
    EXPECT_TRUE(lastReported().isEmpty());
    ASSERT_TRUE(waitForLayer());
    EXPECT_EQ(lastShown(), object());
}

TEST_F(HighlightBrushToolTest, SharpenedCutOutWithoutDabsGoesStraightToTheView)
{
    giveCutOut(object());
    ASSERT_TRUE(waitForLayer());
    QImage sharper = object();
    sharper.fill(QColor(100, 90, 80));
    // With no dabs there is nothing to redraw, so the sharpened image is shown without waiting for
    // a layer.
    tool->imageSharpened(sharper);
    EXPECT_EQ(lastShown(), sharper);
}

TEST_F(HighlightBrushToolTest, WithoutACutOutDabsAreOnlyRecorded)
{
    // With no cut-out, a dab still emits imageHighlighted, but with a null image.
    dab(QPointF(10, 10));
    ASSERT_FALSE(shown->isEmpty());
    EXPECT_TRUE(lastShown().isNull());
}

/// The view's mouse table with the brush current: a press with any button adds a dab, a move
/// only with exactly the left button held.
TEST_F(HighlightBrushToolTest, ViewPressesWithAnyButtonButMovesOnlyWithTheLeftAlone)
{
    // makeCurrent makes the brush the view's current tool, so real mouse events sent to the
    // viewport reach it.
    effectsfixtures::makeCurrent(tool.get());
    giveCutOut(object());
    ASSERT_TRUE(waitForLayer());
    QWidget *viewport = view->viewport();
    // Sends a synthetic event at viewport point (20, 20); `button` is the button that changed and
    // `held` the buttons down after it.
    auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), button,
                          held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton);
    ASSERT_EQ(lastReported().size(), 1);
    // Moves with the right button alone, left plus right, or no button add nothing; only a move
    // with the left button alone adds the second dab.
    send(QEvent::MouseMove, Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(lastReported().size(), 1);
    send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(lastReported().size(), 2);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

} // namespace
