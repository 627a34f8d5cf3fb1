/*
 * Tests the window that shows the current cut-out of the blend image: its title, shortcut and help
 * text, its three exclusive size buttons, and how the window's geometry and the checked button
 * follow each other. The fixture shows the window at a known default position at the small size. A
 * BlendImage helper installs a synthetic image in the document model singleton for as long as it
 * lives. The tests emit the model's change signals by hand so the view recomputes its cut-out.
 * Because the model is shared, each BlendImage must go out of scope, forgetting its images, before
 * the next test relies on an empty model.
 */
#include "workspace/ProgressWindow.h"

#include "model/CvSourceImage.h"
#include "model/GmModel.h"
#include "workspace/ProgressView.h"

#include "testsupport/ShellServicesStub.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// The only opaque colour painted into blend images. The pixel checks compare the grabbed view
// against it, so the EXPECT_NE checks depend on the view's background never being this exact
// colour.
const QRgb shown = qRgb(200, 30, 30);

/// A w x h blend image, transparent but for an opaque red rectangle `visible`, installed in the
/// document model while the object lives (with itself as the source image).
class BlendImage
{
public:
    // Pixels are 4 bytes each in blue, green, red, alpha order, with rows packed at a stride of
    // width * 4. A 60 x 100 image therefore holds 24000 bytes, and pixel (30, 10) starts at byte
    // (10 * 60 + 30) * 4 = 2520.
    BlendImage(QSize size, QRect visible)
        : pixels(std::size_t(size.width()) * std::size_t(size.height()) * 4, 0)
    {
        // QRect's right and bottom are inclusive, so QRect(30, 10, 20, 80) covers x 30..49 and y
        // 10..89. A default QRect() has right and bottom of -1, so neither loop runs and the whole
        // image stays transparent.
        for (int y = visible.top(); y <= visible.bottom(); ++y) {
            for (int x = visible.left(); x <= visible.right(); ++x) {
                unsigned char *p = &pixels[(std::size_t(y) * size.width() + x) * 4];
                p[0] = qBlue(shown);
                p[1] = qGreen(shown);
                p[2] = qRed(shown);
                p[3] = 0xff;
            }
        }
        image = std::make_unique<CvSourceImage>(
            CvSourceImage::PixelView {size.width(), size.height(), pixels.data(), size.width() * 4},
            QStringLiteral("blend.png"));
        // Registers this one image in both roles of the model singleton. The destructor undoes
        // this, so a BlendImage must not outlive the test that made it.
        GmModel::instance().installImages(image.get(), image.get());
    }
    // Clears the model's images so that later code sees no image. The closing-image test relies on
    // this when it emits outputImageChanged after the object's scope ends.
    ~BlendImage() { GmModel::instance().forgetImages(); }

private:
    // Declared before `image`, so members are destroyed in reverse order and the image object goes
    // before the buffer it was built from.
    std::vector<unsigned char> pixels;
    std::unique_ptr<CvSourceImage> image;
};

// Each test gets a fresh window: shown, exposed, at the small size and at its default position.
class ProgressWindowTest : public ::testing::Test
{
protected:
    ProgressWindowTest()
    {
        // The window returns to this point whenever it goes back to the small size. It is set
        // before the move so that the starting position and the default agree.
        window.defaultPosition = QPoint(300, 120);
        window.move(window.defaultPosition);
        // Starting at the small square is what makes "S" the only checked button at the start, as
        // the first test expects.
        window.resize(ProgressWindow::initialSmallSize, ProgressWindow::initialSmallSize);
        window.show();
        // Waits for the window to be exposed so that later geometry reads and grabs reflect a
        // window that is really shown.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    /// The size buttons that are checked: "S", "M", "L" in that order.
    QString checked() const
    {
        // Letters are appended in S, M, L order. An empty result means no button is checked, which
        // happens whenever the window is not exactly one of the three squares.
        QString names;
        if (window.smallSizeAction()->isChecked())
            names += 'S';
        if (window.mediumSizeAction()->isChecked())
            names += 'M';
        if (window.largeSizeAction()->isChecked())
            names += 'L';
        return names;
    }

    /// Sizes the window as the user would and lets the resize event arrive.
    void resizeTo(int w, int h)
    {
        window.resize(w, h);
        // Lets pending events, including any from the window system, arrive before checked() reads
        // the buttons.
        QCoreApplication::processEvents();
    }

    // Declared first, so it is built before the window and destroyed after it.
    ShellServicesStub services;
    QWidget owner;
    QMenu menu;
    // Declared last, so it is built after its owner and menu and destroyed before them. "F6"
    // becomes the toggle action's shortcut and appears in the tool tip.
    ProgressWindow window {&owner, &menu, QStringLiteral("F6")};
};

TEST_F(ProgressWindowTest, ASmallWorkspaceOnlyWindowWithThreeExclusiveSizeButtons)
{
    EXPECT_EQ(window.windowTitle(), QString("Vistrel Viewer"));
    EXPECT_EQ(window.objectName(), QString("DockWidget:Vistrel Viewer"));
    EXPECT_EQ(window.toolTip(), QString("Vistrel Viewer (F6)"));
    EXPECT_EQ(window.toggleViewAction()->shortcut(), QKeySequence(Qt::Key_F6));
    EXPECT_TRUE(window.whatsThis().startsWith("<p><b>Vistrel Viewer</b></p><p>Allows you"));
    EXPECT_TRUE(window.whatsThis().contains("deleting_backgrounds/vistrel_viewer.htm"));
    EXPECT_EQ(window.supportedViewTabs(), ImageView::ViewTabs(ImageView::Workspace));
    EXPECT_EQ(window.smallSize, 150);
    EXPECT_EQ(window.minimumSize(), QSize(150, 150));
    EXPECT_EQ(window.view()->focusPolicy(), Qt::WheelFocus);

    QToolBar *bar = window.sizeBar();
    // The actions are listed as Large, Medium, Small. With a right-to-left layout the first action
    // sits at the right, so on screen the buttons read Small, Medium, Large from left to right.
    EXPECT_EQ(bar->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(bar->actions(),
              QList<QAction *>(
                  {window.largeSizeAction(), window.mediumSizeAction(), window.smallSizeAction()}));
    const struct
    {
        QAction *action;
        const char *toolTip;
        const char *whatsThis;
    } buttons[] = {
        {window.smallSizeAction(), "Cut-out small view", "<p><b>Small View</b></p>"},
        {window.mediumSizeAction(), "Cut-out medium view", "<p><b>Medium View</b></p>"},
        {window.largeSizeAction(), "Cut-out large view", "<p><b>Large View</b></p>"},
    };
    for (const auto &b : buttons) {
        // The buttons are icon-only: empty text but a non-null icon.
        EXPECT_TRUE(b.action->text().isEmpty()) << b.toolTip;
        EXPECT_EQ(b.action->toolTip(), QString(b.toolTip));
        EXPECT_TRUE(b.action->whatsThis().startsWith(b.whatsThis)) << b.toolTip;
        EXPECT_FALSE(b.action->icon().isNull()) << b.toolTip;
        EXPECT_TRUE(b.action->isCheckable()) << b.toolTip;
        // ASSERT, not EXPECT, because the next line dereferences the group.
        ASSERT_NE(b.action->actionGroup(), nullptr);
        EXPECT_TRUE(b.action->actionGroup()->isExclusive());
    }
    EXPECT_EQ(checked(), QString("S"));
}

TEST_F(ProgressWindowTest, AWindowResizedByHandShowsOnlyTheSizeItHas)
{
    // A button is checked only for an exact square of its size. One pixel off in either dimension,
    // as in 150 x 151 or 151 x 150, unchecks all three.
    const struct
    {
        QSize size;
        const char *checked;
    } cases[] = {
        {{150, 151}, ""},
        {{150, 150}, "S"},
        {{window.mediumSize, window.mediumSize}, "M"},
        {{window.mediumSize, window.mediumSize + 1}, ""},
        {{window.largeSize, window.largeSize}, "L"},
        {{151, 150}, ""},
    };
    for (const auto &c : cases) {
        // The cases run in sequence on the same window, so each one also checks that the previous
        // case's checked button is cleared.
        resizeTo(c.size.width(), c.size.height());
        EXPECT_EQ(checked(), QString(c.checked)) << c.size.width() << " x " << c.size.height();
    }
}

TEST_F(ProgressWindowTest, MediumGrowsFromTheTopLeftAndSmallGoesBackToTheDefaultPosition)
{
    // Room for the large size to the right and below (CutoutViewerOnScreenTest has the edges).
    const QRect area = window.screen()->availableGeometry();
    // Makes sure the large square fits to the right of and below the offset corner. Otherwise the
    // window system could clamp the geometry and fail the checks for unrelated reasons.
    ASSERT_LE(40 + window.largeSize, area.width());
    ASSERT_LE(25 + window.largeSize, area.height());
    window.move(area.topLeft() + QPoint(40, 25));
    QCoreApplication::processEvents();
    // The corner is read back after the move, since the window system may place the window
    // slightly differently from the requested point.
    const QPoint corner = window.geometry().topLeft();
    // Medium and large keep the top-left corner fixed and grow to the right and downward.
    window.mediumSizeAction()->trigger();
    EXPECT_EQ(window.geometry(), QRect(corner, QSize(window.mediumSize, window.mediumSize)));
    EXPECT_EQ(checked(), QString("M"));
    window.largeSizeAction()->trigger();
    EXPECT_EQ(window.geometry(), QRect(corner, QSize(window.largeSize, window.largeSize)));
    // Unlike the larger sizes, small does not stay at the corner; it jumps back to
    // defaultPosition.
    window.smallSizeAction()->trigger();
    EXPECT_EQ(window.size(), QSize(150, 150));
    EXPECT_EQ(window.pos(), window.defaultPosition);
    EXPECT_EQ(checked(), QString("S"));
}

TEST_F(ProgressWindowTest, LargeAndMediumSizesComeFromTheScreenAndTheFirstSmallSize)
{
    // Changed after the window was built, and also for `later`, to show that the large and medium
    // sizes are already fixed and do not follow later changes to smallSize.
    window.smallSize = 200;
    ProgressWindow later(&owner, nullptr, QString());
    later.smallSize = 240;
    const int available = QGuiApplication::primaryScreen()->availableGeometry().height();
    // The expected 819 and 485 hold only for a 1024-pixel-high available area, so any other screen
    // skips the test rather than failing it.
    if (available != 1024)
        GTEST_SKIP() << "needs a 1024-pixel-high screen area (xvfb-run -s \"-screen 0 "
                        "1280x1024x24\"); this one is "
                     << available;
    for (const ProgressWindow *w : {&window, &later}) {
        EXPECT_EQ(w->largeSize, 819);
        EXPECT_EQ(w->mediumSize, 485);
    }
}

TEST_F(ProgressWindowTest, TheCutoutFillsTheHeightOrTheWidthFromTheTopLeftCorner)
{
    // A 300 x 300 window leaves the view more than 100 pixels in each direction, which the probes
    // at offsets of 2 pixels need.
    resizeTo(300, 300);
    ProgressView *view = window.view();
    const int W = view->width();
    const int H = view->height();
    ASSERT_GT(W, 100);
    ASSERT_GT(H, 100);
    // A tall, narrow cut-out (20 x 80 visible pixels in a larger transparent image) fills the
    // height and leaves a strip on the right.
    {
        // Only a 20 x 80 block is opaque. The assertion below shows cutout() is that tight block,
        // not the whole 60 x 100 image.
        BlendImage blend(QSize(60, 100), QRect(30, 10, 20, 80));
        // Nothing recomputes the cut-out until the model signals a change, so the test emits the
        // signal itself.
        emit GmModel::instance().outputImageOpacityChanged();
        ASSERT_EQ(view->cutout().size(), QSize(20, 80));
        const QImage picture = view->grab().toImage();
        // Filling the height H keeps the aspect 20 : 80, so the drawn width is about H / 4. For H
        // = 280 that gives w = 70: pixel 68 lies inside the cut-out and pixel 72 lies in the strip
        // to its right.
        const int w = qRound(H / 4.0);
        EXPECT_EQ(picture.pixel(w - 2, H - 2), shown);
        EXPECT_NE(picture.pixel(w + 2, H / 2), shown);
    }
    // A wide one fills the width and leaves a strip below.
    {
        BlendImage blend(QSize(100, 60), QRect(10, 30, 80, 20));
        emit GmModel::instance().outputImageOpacityChanged();
        ASSERT_EQ(view->cutout().size(), QSize(80, 20));
        const QImage picture = view->grab().toImage();
        // In the same way, filling the width W makes the drawn height about W * 20 / 80 = W / 4.
        // The probes sit 2 pixels inside and 2 pixels below that edge.
        const int h = qRound(W / 4.0);
        EXPECT_EQ(picture.pixel(W - 2, h - 2), shown);
        EXPECT_NE(picture.pixel(W / 2, h + 2), shown);
    }
}

TEST_F(ProgressWindowTest, ClosingTheImageEmptiesTheViewAndReturnsToTheSmallSize)
{
    {
        BlendImage blend(QSize(40, 40), QRect(5, 5, 30, 30));
        emit GmModel::instance().outputImageOpacityChanged();
        window.largeSizeAction()->trigger();
        ASSERT_EQ(window.size(), QSize(window.largeSize, window.largeSize));
        // A new blend image waits for its first cut-out: the picture stays.
        emit GmModel::instance().outputImageChanged();
        EXPECT_FALSE(window.view()->cutout().isNull());
        EXPECT_EQ(checked(), QString("L"));
    }
    // The blend object has now forgotten its images, so the same signal clears the cut-out and
    // resets the window.
    emit GmModel::instance().outputImageChanged();
    EXPECT_TRUE(window.view()->cutout().isNull());
    EXPECT_EQ(window.size(), QSize(150, 150));
    EXPECT_EQ(window.pos(), window.defaultPosition);
    EXPECT_EQ(checked(), QString("S"));
    const QImage empty = window.view()->grab().toImage();
    // With no cut-out the view is uniform, so opposite corners have the same colour.
    EXPECT_EQ(empty.pixel(5, 5), empty.pixel(empty.width() - 5, empty.height() - 5));
}

TEST_F(ProgressWindowTest, AnEmptyCutoutGivesAnEmptyViewAtTheSmallSize)
{
    // An empty visible rectangle paints nothing, which gives a fully transparent image.
    BlendImage blend(QSize(40, 40), QRect());
    // Medium is chosen first so the test can show that an empty cut-out overrides the user's
    // choice and falls back to the small size.
    window.mediumSizeAction()->trigger();
    emit GmModel::instance().outputImageOpacityChanged();
    EXPECT_TRUE(window.view()->cutout().isNull());
    EXPECT_EQ(checked(), QString("S"));
}

} // namespace
