#include "app/MainWindowFixture.h"

#include "model/CvSourceImage.h"
#include "model/ImageRectF.h"
#include "workspace/CvWorkspace.h"
#include "workspace/GmTool.h"
#include "workspace/GmZoomWidget.h"
#include "workspace/ZoomTool.h"

#include <QActionGroup>
#include <QMouseEvent>
#include <QSlider>

#include <algorithm>
#include <functional>

namespace {

/// What the view reports of its viewport.
struct Viewport
{
    GRectF rect;
    qreal zoom = 0;
};

class MainWindowNavigation : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        makeWindow();
        ASSERT_TRUE(openAndWait(writePicture("big.png", QSize(800, 600))));
        QObject::connect(window->imageView(), &ImageView::sayViewportRectChanged, &receiver,
                         [this](GRectF rect, qreal zoom) {
                             shown = {rect, zoom};
                         });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Start from one step in, so that every direction has room.
        ASSERT_TRUE(action("Zoom &In")->isEnabled());
        action("Zoom &In")->trigger();
        ASSERT_TRUE(eventually([this] { return shown.zoom > 0; }));
    }

    /// The view reports its viewport from the event loop: waits up to five seconds for `done`.
    static bool eventually(const std::function<bool()> &done)
    {
        return QTest::qWaitFor(done, 5000);
    }
    bool zoomedIn(qreal from)
    {
        return eventually([&] { return shown.zoom > from; });
    }
    bool zoomedOut(qreal from)
    {
        return eventually([&] { return shown.zoom < from; });
    }

    GmZoomWidget *canvas() const { return window->imageView()->workspacePage()->zoomCanvas(); }
    GmTool *chooseTool(const QString &name) const
    {
        for (QAction *candidate : GmTool::actionGroup()->actions()) {
            if (candidate->text() == name && candidate->isEnabled()) {
                candidate->trigger();
                return GmTool::currentTool();
            }
        }
        return nullptr;
    }

    QObject receiver;
    Viewport shown;
};

/// The view's zoom answers the main window's zoom commands and its zoom tool, and the zoom tool's
/// slider follows the navigator's zoom.
TEST_F(MainWindowNavigation, ZoomCommandsAndTheZoomToolReachTheView)
{
    qreal before = shown.zoom;
    action("Zoom &In")->trigger();
    EXPECT_TRUE(zoomedIn(before));
    before = shown.zoom;
    action("Zoom &Out")->trigger();
    EXPECT_TRUE(zoomedOut(before));

    auto *zoom = qobject_cast<ZoomTool *>(chooseTool("Zoom"));
    ASSERT_NE(zoom, nullptr);
    const int sliderBefore = zoom->rememberedSliderValue();
    before = shown.zoom;
    const QPoint centre = canvas()->rect().center();
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_TRUE(zoomedIn(before));
    EXPECT_TRUE(eventually([&] { return zoom->rememberedSliderValue() > sliderBefore; }));
    before = shown.zoom;
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::AltModifier, centre);
    EXPECT_TRUE(zoomedOut(before));

    ASSERT_NE(zoom->zoomSlider(), nullptr);
    before = shown.zoom;
    zoom->zoomSlider()->setValue(zoom->zoomSlider()->maximum());
    EXPECT_TRUE(zoomedIn(before));
    EXPECT_TRUE(eventually([&] { return !action("Zoom &In")->isEnabled(); }));
    zoom->zoomSlider()->setValue(zoom->zoomSlider()->minimum());
    EXPECT_TRUE(eventually([&] { return !action("Zoom &Out")->isEnabled(); }));
    EXPECT_TRUE(action("Zoom &In")->isEnabled());
}

/// Actual Pixels shows the image at 100 %, larger than the view; Fit on Screen then shows all of
/// it, smaller.
TEST_F(MainWindowNavigation, ActualPixelsAndFitOnScreenReachTheView)
{
    QAction *actualPixels = action("Actual Pixels");
    QAction *fitOnScreen = action("&Fit on Screen");
    ASSERT_NE(actualPixels, nullptr);
    ASSERT_NE(fitOnScreen, nullptr);
    ASSERT_NE(shown.zoom, 1.0);
    const QSize image = GmModel::instance().sourceImage()->size();
    const QWidget *viewport = canvas()->parentWidget();

    actualPixels->trigger();
    EXPECT_TRUE(eventually([&] { return shown.zoom == 1.0; })) << shown.zoom;
    EXPECT_EQ(canvas()->imageRectangle().size(), image);
    EXPECT_GT(image.width(), viewport->width());

    fitOnScreen->trigger();
    EXPECT_TRUE(eventually([&] { return shown.zoom < 1.0; })) << shown.zoom;
    // The whole image inside the viewport, touching two of its sides.
    const QSize fitted = canvas()->imageRectangle().size();
    EXPECT_LE(fitted.width(), viewport->width());
    EXPECT_LE(fitted.height(), viewport->height());
    EXPECT_GE(std::max(fitted.width() - viewport->width(), fitted.height() - viewport->height()),
              -1)
        << fitted.width() << " x " << fitted.height() << " in " << viewport->width() << " x "
        << viewport->height();
}

/// A drag with the pan tool moves the viewport over the image.
TEST_F(MainWindowNavigation, PanToolMovesTheViewport)
{
    const qreal zoomBefore = shown.zoom;
    action("Zoom &In")->trigger();
    ASSERT_TRUE(zoomedIn(zoomBefore));
    ASSERT_NE(chooseTool("Pan"), nullptr);
    const GRectF before = shown.rect;
    const QPoint start = canvas()->rect().center();
    const QPoint end = start + QPoint(-60, -40);
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(end), canvas()->mapToGlobal(QPointF(end)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas(), &move);
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, end);
    // Dragged left: the viewport moves right over the image.
    EXPECT_TRUE(eventually([&] { return shown.rect.x > before.x; }))
        << shown.rect.x << " from " << before.x;
}

/// A tool that is asked for where it cannot work is refused, and the window keeps the current
/// tool while that one is enabled.
TEST_F(MainWindowNavigation, ARefusedToolLeavesAnEnabledCurrentToolInPlace)
{
    GmTool *maskingZoom = chooseTool("Zoom");
    ASSERT_NE(maskingZoom, nullptr);
    showTab(ImageView::Compose);
    GmTool *background = chooseTool("Choose Background");
    ASSERT_NE(background, nullptr);
    ASSERT_FALSE(maskingZoom->isEnabled());
    EXPECT_FALSE(maskingZoom->installSlot());
    EXPECT_EQ(GmTool::currentTool(), background);
    EXPECT_EQ(window->imageView()->currentViewTab(), ImageView::Compose);
}

} // namespace
