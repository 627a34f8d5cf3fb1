/*
 * Exercises NavigatorWindow alone, then wired into a shown workspace harness. The first fixture
 * records the window's four signals with spies while tests drive the slider, the percent box, the
 * zoom slots and setRectSlot. The expected numbers follow percent = 100 × 4^(p/25) for slider
 * position p in −25..25. Zoom steps multiply by 1.25 or 0.8 and are clamped to 25–400 %. The
 * second fixture installs a 400×300 ModelImage before the harness is built, then checks that
 * canvas clicks, the zoom tool's slider and the view actions reach the canvas and come back to the
 * navigator.
 */
#include "workspace/NavigatorWindow.h"

#include "workspace/CvWorkspace.h"
#include "workspace/GmZoomWidget.h"
#include "workspace/Navigator.h"
#include "workspace/Slider.h"
#include "workspace/ZoomTool.h"

#include "workspace/ModelImage.h"
#include "workspace/WorkspaceHarness.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh window. The spies are declared after it, so signals sent while the window
// is being built are not recorded.
class NavigatorWindowTest : public ::testing::Test
{
protected:
    double percent() const { return window.percentBox()->value(); }
    int position() const { return window.zoomSlider()->slider()->value(); }
    /// Sets the zoom state with signals on, as a typed percentage would.
    void setPercent(double p) { window.percentBox()->setValue(p); }

    QWidget owner;
    // The owner is declared first, so the window, its child, is destroyed before the owner and
    // leaves the owner's child list before the owner deletes its children.
    NavigatorWindow window {&owner, nullptr, QString()};
    // Spies accumulate every emission for the whole test, so tests clear them before the step they
    // measure.
    QSignalSpy requested {&window, &NavigatorWindow::requestZoomTo};
    QSignalSpy inEnabled {&window, &NavigatorWindow::zoomInEnabled};
    QSignalSpy outEnabled {&window, &NavigatorWindow::zoomOutEnabled};
    QSignalSpy sliderChange {&window, &NavigatorWindow::zoomSliderChange};
};

// Position 0 is 4^0, which gives the starting 100 %. No zoom request comes out of construction.
TEST_F(NavigatorWindowTest, StartsAtOneHundredPercentWithTheBoxAndSliderRanges)
{
    EXPECT_EQ(window.windowTitle(), QString("Navigator"));
    EXPECT_EQ(percent(), 100.0);
    EXPECT_EQ(position(), 0);
    QDoubleSpinBox *box = window.percentBox();
    EXPECT_EQ(box->minimum(), 25.0);
    EXPECT_EQ(box->maximum(), 400.0);
    EXPECT_EQ(box->decimals(), 2);
    EXPECT_EQ(box->suffix(), QString("%"));
    EXPECT_EQ(box->toolTip(), QString("Zoom Percent"));
    QSlider *inner = window.zoomSlider()->slider();
    // The slider ends ±25 are the exponents that give 400 % and 25 %, the same limits as the box.
    EXPECT_EQ(inner->minimum(), -25);
    EXPECT_EQ(inner->maximum(), 25);
    EXPECT_EQ(inner->orientation(), Qt::Horizontal);
    EXPECT_EQ(window.zoomSlider()->minimumWidth(), 130);
    EXPECT_NE(window.navigator(), nullptr);
    EXPECT_TRUE(requested.isEmpty());
}

TEST_F(NavigatorWindowTest, SliderPositionsGiveTheirPercentagesAndRequestTheZoom)
{
    const struct
    {
        int position;
        // Traced: position 5 gives 100 × 4^(5/25) = 131.95, and −5 gives 100 × 4^(−0.2) = 75.79,
        // shown to the box's two decimals.
        double percent;
    } cases[] = {{25, 400.0}, {-25, 25.0}, {5, 131.95}, {-5, 75.79}, {0, 100.0}};
    for (const auto &c : cases) {
        requested.clear();
        window.zoomSlider()->slider()->setValue(c.position);
        EXPECT_DOUBLE_EQ(percent(), c.percent) << c.position;
        ASSERT_EQ(requested.size(), 1) << c.position;
        // requestZoomTo carries a factor rather than a percentage: 131.95 % is requested as
        // 1.3195.
        EXPECT_DOUBLE_EQ(requested.at(0).at(0).toDouble(), c.percent * 0.01) << c.position;
    }
    // A slider move takes the box quietly: no slider report, no enabled report.
    EXPECT_TRUE(sliderChange.isEmpty());
    EXPECT_TRUE(inEnabled.isEmpty());
}

TEST_F(NavigatorWindowTest, ZoomInStepsByAQuarterUpToFourHundredPercent)
{
    // 100 × 1.25 = 125, then 156.25, then 195.3125, which the two-decimal box shows as 195.31.
    for (double expected : {125.0, 156.25, 195.31}) {
        window.zoomInSlot();
        EXPECT_DOUBLE_EQ(percent(), expected);
    }
    // 195.31 % is position 25 x log4(1.9531) = 12.07.
    EXPECT_EQ(position(), 12);
    // The request uses the rounded box value 1.9531, not 1.953125.
    EXPECT_DOUBLE_EQ(requested.last().at(0).toDouble(), 1.9531);
    EXPECT_EQ(sliderChange.last().at(0).toInt(), 12);

    // 320 × 1.25 lands exactly on the 400 maximum, which is the first moment zooming in becomes
    // unavailable, reported once as false.
    setPercent(320);
    requested.clear();
    window.zoomInSlot();
    EXPECT_DOUBLE_EQ(percent(), 400.0);
    EXPECT_EQ(requested.size(), 1);
    ASSERT_EQ(inEnabled.size(), 1);
    EXPECT_FALSE(inEnabled.at(0).at(0).toBool());
    // At the maximum, a further zoom in neither changes the box nor sends another request.
    window.zoomInSlot();
    EXPECT_DOUBLE_EQ(percent(), 400.0);
    EXPECT_EQ(requested.size(), 1);
    // The window never reached its minimum, so zoom-out availability was never reported.
    EXPECT_TRUE(outEnabled.isEmpty());
}

TEST_F(NavigatorWindowTest, ZoomOutStepsByAFifthDownToTwentyFivePercent)
{
    // 100 × 0.8 = 80, then 64, then 51.2.
    for (double expected : {80.0, 64.0, 51.2}) {
        window.zoomOutSlot();
        EXPECT_DOUBLE_EQ(percent(), expected);
    }
    setPercent(30);
    requested.clear();
    // 30 × 0.8 = 24 is clamped to the 25 % minimum, which puts the slider at its −25 end.
    window.zoomOutSlot();
    EXPECT_DOUBLE_EQ(percent(), 25.0);
    EXPECT_EQ(position(), -25);
    ASSERT_EQ(outEnabled.size(), 1);
    EXPECT_FALSE(outEnabled.at(0).at(0).toBool());
    window.zoomOutSlot();
    // At the minimum, a further zoom out sends no request, so the count stays at the single one
    // above.
    EXPECT_EQ(requested.size(), 1);
    // Back up, zooming out is possible again.
    window.zoomInSlot();
    ASSERT_EQ(outEnabled.size(), 2);
    EXPECT_TRUE(outEnabled.at(1).at(0).toBool());
}

// setRectSlot takes a zoom reported by the view. It fills the box and slider without sending a
// request back, and reports the slider position unclamped through zoomSliderChange.
TEST_F(NavigatorWindowTest, AReportedZoomIsTakenQuietlyWithItsUnclampedPosition)
{
    const struct
    {
        double zoom;
        double percent;
        int reported;
        int shown;
    } cases[] = {
        // Half way between two positions rounds up: -12.5 is -12.
        {0.5, 50.0, -12, -12},
        {2.0, 200.0, 13, 13},
        // Fitting a very large image: box and slider stop at their ends.
        {0.1, 25.0, -42, -25},
    };
    for (const auto &c : cases) {
        sliderChange.clear();
        // Position is round(25 × log4(zoom)): 0.1 gives about −41.5, reported as −42 but shown
        // clamped at −25.
        window.setRectSlot(GRectF(0, 0, 10, 10), c.zoom);
        EXPECT_DOUBLE_EQ(percent(), c.percent) << c.zoom;
        EXPECT_EQ(position(), c.shown) << c.zoom;
        ASSERT_EQ(sliderChange.size(), 1) << c.zoom;
        EXPECT_EQ(sliderChange.at(0).at(0).toInt(), c.reported) << c.zoom;
    }
    // The last case leaves the box at 25 %, so zoom out is reported unavailable exactly once
    // across all three cases.
    EXPECT_TRUE(requested.isEmpty());
    ASSERT_EQ(outEnabled.size(), 1);
    EXPECT_FALSE(outEnabled.at(0).at(0).toBool());
    window.zoomInSlot();
    ASSERT_EQ(requested.size(), 1);
    // From 25 %, one step up is 31.25 %, requested as the factor 0.3125.
    EXPECT_DOUBLE_EQ(requested.at(0).at(0).toDouble(), 0.3125);
}

TEST_F(NavigatorWindowTest, AReportOfTheShownZoomOnlyCatchesUpTheEnabledStates)
{
    // The slider's end takes the box to 400 % without an enabled report...
    window.zoomSlider()->slider()->setValue(25);
    EXPECT_TRUE(inEnabled.isEmpty());
    // ...which the view's report of that zoom brings.
    sliderChange.clear();
    requested.clear();
    // A report of the zoom already shown changes neither slider nor request. It only sends the
    // pending zoom-in availability.
    window.setRectSlot(GRectF(0, 0, 10, 10), 4.0);
    EXPECT_TRUE(sliderChange.isEmpty());
    EXPECT_TRUE(requested.isEmpty());
    ASSERT_EQ(inEnabled.size(), 1);
    EXPECT_FALSE(inEnabled.at(0).at(0).toBool());
    // Repeating the same report sends nothing, because the availability has not changed.
    window.setRectSlot(GRectF(0, 0, 10, 10), 4.0);
    EXPECT_EQ(inEnabled.size(), 1);
}

TEST_F(NavigatorWindowTest, TheNudgeButtonsFlankTheSliderAndStep)
{
    // The Slider wraps a QSlider between two nudge buttons, found here through the layout's object
    // name.
    Slider *slider = window.zoomSlider();
    auto *layout = slider->findChild<QHBoxLayout *>("Slider::layout_");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    ASSERT_EQ(layout->count(), 3);
    EXPECT_EQ(layout->itemAt(0)->widget(), slider->nudgeDownButton());
    EXPECT_EQ(layout->itemAt(1)->widget(), slider->slider());
    EXPECT_EQ(layout->itemAt(2)->widget(), slider->nudgeUpButton());
    EXPECT_EQ(layout->stretch(1), 1);
    for (QToolButton *button : {slider->nudgeDownButton(), slider->nudgeUpButton()}) {
        EXPECT_TRUE(button->autoRaise());
        EXPECT_TRUE(button->autoRepeat());
        EXPECT_FALSE(button->icon().isNull());
    }
    // The nudge buttons step like the zoom slots: up gives 125, then down twice gives 125 → 100 →
    // 80.
    slider->nudgeUpButton()->click();
    EXPECT_DOUBLE_EQ(percent(), 125.0);
    slider->nudgeDownButton()->click();
    slider->nudgeDownButton()->click();
    EXPECT_DOUBLE_EQ(percent(), 80.0);
}

/// The navigator between the zoom tool, the view commands and the canvas in the test window.
class NavigatorWiringTest : public ::testing::Test
{
protected:
    // The harness is shown and exposed so the canvas has real geometry for mouse clicks. The view
    // starts at zoom 1.0 so each test begins at 100 %.
    NavigatorWiringTest()
    {
        harness.resize(1000, 800);
        harness.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&harness));
        canvas = harness.imageView()->workspacePage()->zoomCanvas();
        harness.imageView()->zoomToSlot(1.0);
    }

    /// Waits until the navigator shows `percent`.
    bool navigatorShows(double p)
    {
        // Polls the box for up to 2 s while processing events. Exact comparison works because
        // every expected value is exactly representable after two-decimal rounding.
        return QTest::qWaitFor([&] { return harness.navigatorWindow()->percent() == p; }, 2000);
    }

    // Declared before the harness so the model holds an image while the harness is built, and the
    // image is removed only after the harness is gone.
    ModelImage image {QSize(400, 300)};
    WorkspaceHarness harness;
    GmZoomWidget *canvas = nullptr;
};

TEST_F(NavigatorWiringTest, ZoomClicksAndTheToolsSliderGoThroughTheNavigatorToTheCanvas)
{
    ZoomTool *zoom = harness.zoomTool();
    zoom->installSlot();
    ASSERT_TRUE(navigatorShows(100.0));

    // With the zoom tool installed, a click at the image centre zooms in one step: 1.0 × 1.25.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, canvas->imageRectangle().center());
    EXPECT_DOUBLE_EQ(canvas->currentZoom(), 1.25);
    ASSERT_TRUE(navigatorShows(125.0));
    // The view's report reached the tool's slider: position round(4.02).
    EXPECT_EQ(zoom->zoomSlider()->value(), 4);

    // The tool's slider at its end zooms to 400 %; the view's report disables zooming in.
    zoom->zoomSlider()->setValue(25);
    EXPECT_DOUBLE_EQ(canvas->currentZoom(), 4.0);
    // Waits up to 2 s for the view's 400 % report to turn off the zoom-in action.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !harness.zoomInAction()->isEnabled(); }, 2000));
    // The cursor picture taken while zoom-in is unavailable must differ from the enabled one. The
    // state is then set back to false to match the real zoom.
    const QImage unavailable = zoom->cursor().pixmap().toImage();
    zoom->zoomInEnabledSlot(true);
    EXPECT_NE(zoom->cursor().pixmap().toImage(), unavailable);
    zoom->zoomInEnabledSlot(false);

    // 4.0 × 0.8 = 3.2, which is below the maximum, so the zoom-in action comes back.
    harness.zoomOutAction()->trigger();
    EXPECT_DOUBLE_EQ(canvas->currentZoom(), 3.2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return harness.zoomInAction()->isEnabled(); }, 2000));
    harness.actualPixelsAction()->trigger();
    EXPECT_DOUBLE_EQ(canvas->currentZoom(), 1.0);
    EXPECT_TRUE(navigatorShows(100.0));
}

} // namespace
