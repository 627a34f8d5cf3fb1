/*
 * Tests ImageView's tab bar and the geometry of its workspace. The tab tests cover label cleanup,
 * tabs sharing one page, the order of page switch and signal, and how switchToAllowedTab picks a
 * tab. WorkspaceGeometryTest sizes the workspace viewport to exactly 600 by 600 with the image at
 * zoom 1. It then checks marquee zoom, the zoom cap of 4, the displayed rectangle, fit and actual
 * pixels, and where the brush outline sits through scrolls and zooms. The last test checks the
 * harness's Tab and Backtab panel hiding.
 */
#include "workspace/ImageView.h"

#include "workspace/CvWorkspace.h"
#include "workspace/GmZoomWidget.h"
#include "workspace/TipWindow.h"

#include "workspace/ModelImage.h"
#include "workspace/WorkspaceHarness.h"

#include "testsupport/ShellServicesStub.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Tab 0 is the built-in "1. Delete Background" tab. Single ampersands are removed and "&&"
// disappears entirely, so "&Compose && Effects" becomes "Compose  Effects" with two spaces. Both
// added tabs map to page 1, and tab 3 does not exist, giving -1.
TEST(ImageViewTabs, LabelsLoseTheirAmpersandsAndTabsCanSharePages)
{
    QWidget window;
    ImageView view(&window);
    auto *page = new QLabel("shared");
    view.addViewTab(page, "&Compose && Effects", QString(), QString(), ImageView::Compose);
    view.addViewTab(page, "Add &Effects", QString(), QString(), ImageView::Effects);
    EXPECT_EQ(view.viewTabBar()->count(), 3);
    EXPECT_EQ(view.viewTabBar()->tabText(0), QString("1. Delete Background"));
    EXPECT_EQ(view.viewTabBar()->tabText(1), QString("Compose  Effects"));
    EXPECT_EQ(view.viewTabBar()->tabText(2), QString("Add Effects"));
    EXPECT_EQ(view.pageIndexOfTab(0), 0);
    EXPECT_EQ(view.pageIndexOfTab(1), 1);
    EXPECT_EQ(view.pageIndexOfTab(2), 1);
    EXPECT_EQ(view.pageIndexOfTab(3), -1);
    EXPECT_TRUE(view.viewTabBar()->tabWhatsThis(0).endsWith(
        "<p><a href=\"deleting_backgrounds/deleting_the_background.htm\">Learn More</a></p>"));
}

// Workspace is not among Compose | Final, so the first call switches to the preferred Effects tab.
// The second call finds Effects already allowed and does nothing, and the third returns to
// Workspace. Each recorded signal must already see its own page as current.
TEST(ImageViewTabs, TabChangeShowsThePageBeforeItIsAnnounced)
{
    QWidget window;
    ImageView view(&window);
    auto *page = new QLabel("composition");
    view.addViewTab(page, "2. Compose Picture", QString(), QString(), ImageView::Compose);
    view.addViewTab(page, "3. Add Effects", QString(), QString(), ImageView::Effects);
    QList<QPair<ImageView::ViewTab, QWidget *>> seen;
    QObject::connect(&view, &ImageView::viewTabChanged, [&](ImageView::ViewTab tab) {
        seen.append({tab, view.currentPage()});
    });
    EXPECT_EQ(view.currentViewTab(), ImageView::Workspace);
    view.switchToAllowedTab(ImageView::Compose | ImageView::Final, ImageView::Effects);
    view.switchToAllowedTab(ImageView::Effects, ImageView::Compose); // allowed: nothing
    view.switchToAllowedTab(ImageView::Workspace, ImageView::Workspace);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.at(0).first, ImageView::Effects);
    EXPECT_EQ(seen.at(0).second, page);
    EXPECT_EQ(seen.at(1).first, ImageView::Workspace);
    EXPECT_EQ(seen.at(1).second, view.workspacePage());
}

// With no Compose tab yet, nothing happens. Once the tabs are Final at index 1 and Compose at
// indices 2 and 3, the first Compose tab, index 2, is chosen.
TEST(ImageViewTabs, SwitchToAllowedTabFindsTheFirstTabWithThePreferredValue)
{
    QWidget window;
    ImageView view(&window);
    view.switchToAllowedTab(ImageView::Compose, ImageView::Compose);
    EXPECT_EQ(view.currentViewTab(), ImageView::Workspace); // no such tab: nothing
    auto *page = new QLabel("composition");
    view.addViewTab(page, "4. Final Image", QString(), QString(), ImageView::Final);
    view.addViewTab(page, "2. Compose Picture", QString(), QString(), ImageView::Compose);
    view.addViewTab(page, "2b", QString(), QString(), ImageView::Compose);
    view.switchToAllowedTab(ImageView::Compose, ImageView::Compose);
    EXPECT_EQ(view.currentViewTab(), ImageView::Compose);
    EXPECT_EQ(view.viewTabBar()->currentIndex(), 2);
    EXPECT_EQ(view.minimumSizeHint(), QSize(400, 300));
}

/// An image view whose workspace viewport is exactly 600 x 600, with an image of the given size
/// in the document model shown at zoom 1.
class WorkspaceGeometryTest : public ::testing::Test
{
protected:
    // The viewport side all expected numbers below are derived from. Half of it, 300, is the
    // viewport centre offset.
    static constexpr int viewportSide = 600;

    // The view is shown before the window so that it is visible in both cases. Two passes are made
    // because a resize can bring scrollbars or frames that change the viewport again. Each pass
    // grows or shrinks the view by exactly the viewport's remaining shortfall. The image is
    // created only after the viewport size is fixed.
    void open(QSize imageSize)
    {
        view = std::make_unique<ImageView>(&window);
        view->show(); // also when the window is already shown
        window.resize(1200, 1000);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        view->resize(800, 800);
        for (int pass = 0; pass < 2; ++pass) {
            const QSize missing = QSize(viewportSide, viewportSide) - viewport()->size();
            view->resize(view->size() + missing);
            QApplication::processEvents();
        }
        ASSERT_EQ(viewport()->size(), QSize(viewportSide, viewportSide));
        image = std::make_unique<ModelImage>(imageSize);
        workspace()->zoom(true, 1.0);
        QApplication::processEvents();
    }

    CvWorkspace *workspace() const { return view->workspacePage(); }
    GmZoomWidget *canvas() const { return workspace()->zoomCanvas(); }
    QWidget *viewport() const { return view->workspacePage()->viewport(); }
    QScrollBar *h() const { return workspace()->horizontalScrollBar(); }
    QScrollBar *v() const { return workspace()->verticalScrollBar(); }

    ShellServicesStub services;
    QWidget window;
    std::unique_ptr<ImageView> view;
    std::unique_ptr<ModelImage> image;
};

// The marquee is given in image units divided by the zoom, so its size is in screen pixels. Under
// 5 pixels in either direction, each marquee zooms one step of 1.25 about the centre: 1.25,
// 1.5625, 1.953125, then 2.44140625. The image point at the viewport centre, (scroll + 300) /
// zoom, stays within one pixel.
TEST_F(WorkspaceGeometryTest, SmallMarqueeZoomsOneStepAboutTheCentre)
{
    open(QSize(1000, 1000));
    // Marquee sizes in screen pixels.
    const QSizeF smallMarquees[] = {{4, 50}, {50, 4}, {0, 0}, {4.99, 4.99}};
    double expected = 1.0;
    for (const QSizeF &marquee : smallMarquees) {
        const double z = canvas()->currentZoom();
        const double centreBefore = (h()->value() + 300.0) / z;
        view->minCheckedMoveImageViewportToSlot(
            ImageRectF(300, 300, marquee.width() / z, marquee.height() / z));
        QApplication::processEvents();
        expected *= 1.25;
        EXPECT_DOUBLE_EQ(canvas()->currentZoom(), expected);
        const double centreAfter = (h()->value() + 300.0) / canvas()->currentZoom();
        EXPECT_NEAR(centreAfter, centreBefore, 1.0);
    }
    // From 5 screen pixels on, the marquee is zoomed into: it fills the viewport, up to the cap.
    const double z = canvas()->currentZoom();
    // A 5 by 5 screen-pixel marquee would need a zoom of 600 / 5 = 120 to fill the viewport, so
    // the cap of 4 applies.
    view->minCheckedMoveImageViewportToSlot(ImageRectF(300, 300, 5 / z, 5 / z));
    EXPECT_DOUBLE_EQ(canvas()->currentZoom(), 4.0);
}

// A 300 by 100 marquee in a 600-pixel viewport gives a zoom of min(600 / 300, 600 / 100) = 2. Its
// centre (850, 950) becomes (1700, 1900) on the canvas, which must sit at scroll + 300.
TEST_F(WorkspaceGeometryTest, MarqueeFillsTheViewportAndItsCentreComesToTheMiddle)
{
    open(QSize(2000, 2000));
    const ImageRectF marquee(700, 900, 300, 100);
    view->minCheckedMoveImageViewportToSlot(marquee);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(canvas()->currentZoom(), 2.0);
    const double centreX = (marquee.x + marquee.width / 2) * 2.0;
    const double centreY = (marquee.y + marquee.height / 2) * 2.0;
    EXPECT_NEAR(h()->value() + viewportSide / 2.0, centreX, 1.0);
    EXPECT_NEAR(v()->value() + viewportSide / 2.0, centreY, 1.0);
}

// Centring on (1500, 500) at zoom 1 scrolls h to 1500 - 300 = 1200. Asking for 8 gives the cap of
// 4, and the same image point stays in the middle: h + 300 is about 1500 * 4 = 6000.
TEST_F(WorkspaceGeometryTest, ZoomAtTheCapStillRecentres)
{
    open(QSize(2000, 2000));
    view->centreViewportOnSlot(QPoint(1500, 500));
    ASSERT_EQ(h()->value(), 1200);
    view->zoomToSlot(8.0);
    EXPECT_DOUBLE_EQ(canvas()->currentZoom(), 4.0);
    EXPECT_NEAR(h()->value() + 300, 1500 * 4, 2);
    EXPECT_NEAR(v()->value() + 300, 500 * 4, 2);
}

// A 300 by 200 image fits in the viewport whole, which is reported as an all-zero rectangle. A pan
// has nothing to scroll and emits nothing, while a resize does emit, still with the zero
// rectangle.
TEST_F(WorkspaceGeometryTest, DisplayedRectIsZeroWhenEverythingIsVisible)
{
    open(QSize(300, 200));
    QSignalSpy reports(workspace(), &CvWorkspace::sayDisplayedRectChanged);
    EXPECT_EQ(workspace()->displayedRect(), ImageRectF(0, 0, 0, 0));
    view->panImageViewportSlot(QPoint(10, 10)); // nothing to scroll, nothing said
    QApplication::processEvents();
    EXPECT_EQ(reports.count(), 0);
    view->resize(view->size() + QSize(10, 10));
    QApplication::processEvents();
    ASSERT_GE(reports.count(), 1);
    EXPECT_EQ(reports.last().at(0).value<ImageRectF>(), ImageRectF(0, 0, 0, 0));
}

// Panning far negative clamps to 0, then panning by (100, 40) gives the 600 by 600 window at (100,
// 40) in image coordinates, reported along with zoom 1. At 0.5 the viewport spans 1200 image
// pixels across, and the full 1000-pixel height fits.
TEST_F(WorkspaceGeometryTest, DisplayedRectOfAScrolledImageInImageCoordinates)
{
    open(QSize(2000, 1000));
    QSignalSpy reports(view.get(), &ImageView::sayViewportRectChanged);
    view->zoomTo100PercentSlot();
    view->panImageViewportSlot(QPoint(-100000, -100000));
    view->panImageViewportSlot(QPoint(100, 40));
    QApplication::processEvents();
    EXPECT_EQ(workspace()->displayedRect(), ImageRectF(100, 40, 600, 600));
    ASSERT_GE(reports.count(), 1);
    EXPECT_EQ(reports.last().at(0).value<ImageRectF>(), ImageRectF(100, 40, 600, 600));
    EXPECT_DOUBLE_EQ(reports.last().at(1).toDouble(), 1.0);

    view->zoomToSlot(0.5);
    view->panImageViewportSlot(QPoint(-100000, -100000));
    EXPECT_EQ(workspace()->displayedRect(), ImageRectF(0, 0, 1200, 1000));
}

// Fitting a 1200 by 300 image gives zoom 600 / 1200 = 0.5, so the image is 600 by 150, centred
// vertically at y = (600 - 150) / 2 = 225. At 100 percent the canvas is as wide as the image,
// 1200, and as tall as the viewport, 600.
TEST_F(WorkspaceGeometryTest, FitOnScreenAndActualPixels)
{
    open(QSize(1200, 300));
    view->fitImageOnScreenSlot();
    EXPECT_DOUBLE_EQ(canvas()->currentZoom(), 0.5);
    EXPECT_EQ(canvas()->size(), QSize(600, 600));
    EXPECT_EQ(canvas()->imageRectangle(), QRect(0, 225, 600, 150));
    view->zoomTo100PercentSlot();
    EXPECT_DOUBLE_EQ(canvas()->currentZoom(), 1.0);
    EXPECT_EQ(canvas()->size(), QSize(1200, 600));
}

// The image is reset before the view for each case, so each case opens a fresh model image and
// view. brushSizeSliderMoved places the outline at the viewport centre (300, 300), expressed
// relative to the image's top-left. For 300 by 200, the image starts at (150, 200), giving (150,
// 100). When scrolled by (100, 40), the image starts at canvas (0, 0), giving (400, 340).
TEST_F(WorkspaceGeometryTest, TheSizeSliderShowsTheOutlineInTheMiddleOfTheViewport)
{
    const struct
    {
        QSize image;
        QPoint scrolled;
        QPoint outline; // relative to the image's top-left on the canvas
    } cases[] = {
        {{300, 200}, {0, 0}, {150, 100}}, // centred at (150, 200) on the canvas
        {{2000, 1000}, {100, 40}, {400, 340}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.image.width());
        image.reset();
        view.reset();
        ASSERT_NO_FATAL_FAILURE(open(c.image));
        view->panImageViewportSlot(QPoint(-100000, -100000));
        view->panImageViewportSlot(c.scrolled);
        QApplication::processEvents();
        ASSERT_EQ(QPoint(h()->value(), v()->value()), c.scrolled);
        emit GmModel::instance().brushSizeSliderMoved();
        EXPECT_EQ(canvas()->outlinePosition(), c.outline);
    }
}

// Before the zoom, the 300 by 200 image starts at canvas (150, 200), so the outline is at canvas
// (160, 210). At zoom 2 the image is 600 by 400 at (0, 100), so keeping the same screen point
// gives (160, 110).
TEST_F(WorkspaceGeometryTest, TheOutlineKeepsItsScreenPlaceThroughAZoom)
{
    open(QSize(300, 200));
    canvas()->showOutlineAt(QPoint(10, 10));
    const auto onScreen = [this] {
        return canvas()->mapToGlobal(canvas()->imageRectangle().topLeft()
                                     + canvas()->outlinePosition());
    };
    const QPoint before = onScreen();
    workspace()->zoom(true, 2.0);
    QApplication::processEvents();
    ASSERT_EQ(canvas()->imageRectangle(), QRect(0, 100, 600, 400));
    EXPECT_EQ(onScreen(), before);
    EXPECT_EQ(canvas()->outlinePosition(), QPoint(160, 110));
}

// The outline keeps its place in the viewport, so scrolling by (100, 40) adds that amount to its
// position over the image: (400, 300) becomes (500, 340).
TEST_F(WorkspaceGeometryTest, ScrollingMovesTheOutlineOverTheImage)
{
    open(QSize(2000, 1000));
    view->panImageViewportSlot(QPoint(-100000, -100000));
    QApplication::processEvents();
    canvas()->showOutlineAt(QPoint(400, 300));
    view->panImageViewportSlot(QPoint(100, 40));
    QApplication::processEvents();
    ASSERT_EQ(QPoint(h()->value(), v()->value()), QPoint(100, 40));
    EXPECT_EQ(canvas()->outlinePosition(), QPoint(500, 340));
}

// Each keypress moves panelsHiddenState as the table traces it: Tab from 0 to 1 hides the options
// bar and panels, Tab from 1 returns to 0, and Backtab from 0 to 2 hides only the panels. Keys
// sent to the workspace page or the image view act the same as keys on the canvas. In every step
// the canvas keeps focus.
TEST(WorkspaceHarnessKeys, TabAndShiftTabHidePanelsWithoutMovingFocus)
{
    WorkspaceHarness harness;
    harness.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&harness));
    GmZoomWidget *canvas = harness.imageView()->workspacePage()->zoomCanvas();
    canvas->setFocusPolicy(Qt::StrongFocus);
    canvas->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(canvas->hasFocus());
    ASSERT_TRUE(harness.tipWindow()->isVisible());

    struct Step
    {
        QWidget *target;
        Qt::Key key;
        int state;
        bool optionsShown;
        bool panelsShown;
    };
    const Step steps[] = {
        {canvas, Qt::Key_Tab, 1, false, false},
        {canvas, Qt::Key_Tab, 0, true, true},
        {canvas, Qt::Key_Backtab, 2, true, false},
        {harness.imageView()->workspacePage(), Qt::Key_Tab, 1, false, false},
        {harness.imageView(), Qt::Key_Backtab, 2, true, false},
        {canvas, Qt::Key_Backtab, 0, true, true},
    };
    for (const Step &step : steps) {
        QTest::keyClick(step.target, step.key);
        EXPECT_EQ(harness.panelsHiddenState(), step.state);
        EXPECT_EQ(!harness.optionsBar()->isHidden(), step.optionsShown);
        EXPECT_EQ(harness.tipWindow()->isVisible(), step.panelsShown);
        EXPECT_TRUE(canvas->hasFocus());
    }
}

} // namespace
