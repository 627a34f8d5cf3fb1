/*
 * Checks GlimWidget, the composition view inside a CompositionWindow, as the model's images
 * change. A new blend image becomes the cut-out and resets the zoom to 100 %. Closing the image
 * emits a fixed order of signals. Each view tab shows a different item. A canvas change either
 * keeps 100 % or fits the canvas. Mouse input is routed to a canvas brush, the pan tool or the
 * scene. BlendImage puts pixels into the GmModel singleton for as long as it lives. The fixture
 * destroys the window in TearDown, before the document fixture tears down.
 */
#include "compose/GlimWidget.h"

#include "compose/CanvasBrush.h"
#include "compose/CanvasItemFixtures.h"
#include "compose/ComposeFixtures.h"
#include "compose/CompositionWindow.h"
#include "compose/CutOutObject.h"
#include "compose/GlimImageObject.h"
#include "compose/GlimObject.h"
#include "compose/GlimPanTool.h"
#include "model/CvSourceImage.h"
#include "model/GmModel.h"
#include "workspace/Pictures.h"

#include <gtest/gtest.h>

#include <QGraphicsPixmapItem>
#include <QGraphicsSceneMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <memory>
#include <vector>

namespace {

using namespace composefixtures;

/// An 8-bit image in the engine's layout (B, G, R, A) whose pixels are opaque red inside
/// `opaque` and fully transparent elsewhere; installed in the model as its blend image (with a
/// source image of the same pixels) while the object lives.
class BlendImage
{
public:
    // The buffer starts zero-filled, so every pixel outside `opaque` is transparent black.
    BlendImage(QSize size, QRect opaque) : pixels(std::size_t(size.width() * size.height()) * 4, 0)
    {
        for (int y = opaque.top(); y <= opaque.bottom(); ++y)
            for (int x = opaque.left(); x <= opaque.right(); ++x) {
                // Byte offset of pixel (x, y) in rows of width * 4 bytes; at width 40, pixel (5,
                // 5) starts at (5 * 40 + 5) * 4 = 820.
                unsigned char *p = pixels.data() + (std::size_t(y) * size.width() + x) * 4;
                // Byte 2 is red and byte 3 is alpha in the B, G, R, A layout.
                p[2] = 0xff;
                p[3] = 0xff;
            }
        // The view points into `pixels`, so `pixels` must outlive both images. It is declared
        // first, which means it is destroyed last.
        CvSourceImage::PixelView view;
        view.width = size.width();
        view.height = size.height();
        view.pixels = pixels.data();
        view.bytesPerRow = size.width() * 4;
        // Source and blend share the same pixels.
        source = std::make_unique<CvSourceImage>(view, QStringLiteral("source.png"));
        blend = std::make_unique<CvSourceImage>(view, QStringLiteral("source.png"));
        // The images are installed first and only then announced, so listeners that read the model
        // find them there.
        GmModel::instance().installImages(source.get(), blend.get());
        emit GmModel::instance().tellImageChanged(source.get());
    }
    // Removes the images from the model before they are freed, so the model is not left pointing
    // at destroyed images.
    ~BlendImage() { close(); }

    /// Forgets the images, as closing the document does, and announces both changes.
    void close()
    {
        // Acts only while the model still holds this source, so an explicit close() followed by
        // the destructor's close() does the work only once.
        if (GmModel::instance().sourceImage() != source.get())
            return;
        GmModel::instance().forgetImages();
        // The source change (to null) is announced before the output change.
        emit GmModel::instance().tellImageChanged(nullptr);
        emit GmModel::instance().outputImageChanged();
    }

private:
    std::vector<unsigned char> pixels;
    std::unique_ptr<CvSourceImage> source;
    std::unique_ptr<CvSourceImage> blend;
};

/// The view's own generated-image item: the pixmap item at z 100 that is not a canvas image.
QGraphicsPixmapItem *generatedItemOf(QGraphicsScene &scene)
{
    // Returns the first pixmap item at z 100 that is not a GlimImageObject; the dynamic_cast is
    // what tells the two apart. Returns null when there is none.
    for (QGraphicsItem *item : scene.items())
        if (item->type() == QGraphicsPixmapItem::Type && item->zValue() == 100
            && dynamic_cast<GlimImageObject *>(item) == nullptr)
            return static_cast<QGraphicsPixmapItem *>(item);
    return nullptr;
}

class GlimWidgetTest : public DocumentTest
{
protected:
    void TearDown() override
    {
        // The window goes first, so its view and items are gone before the document fixture tears
        // down.
        window.reset();
        DocumentTest::TearDown();
    }

    GlimWidget *view() const { return window->glimWidget; }
    QGraphicsScene &scene() const { return *view()->scene(); }

    // Each test gets a new, unshown window.
    std::unique_ptr<CompositionWindow> window = std::make_unique<CompositionWindow>();
};

TEST_F(GlimWidgetTest, NewCutOutGoesToTheCutOutObjectAndBackToOneHundredPercent)
{
    QSignalSpy updated(view(), &GlimWidget::imageUpdated);
    QSignalSpy zoomed(view(), &GlimWidget::zoomedTo);
    QSignalSpy closed(view(), &GlimWidget::imageClosed);
    // Starts at 200 % to show that a new cut-out brings the zoom back to 100 %.
    view()->scale(2, 2);
    BlendImage image(QSize(80, 60), QRect(10, 20, 30, 15));
    // The opaque rectangle is 30 x 15, and both the announced pixmap and the cut-out have that
    // size, so the transparent border is cut away.
    emit GmModel::instance().outputImageChanged();

    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated.at(0).at(0).value<QPixmap>().size(), QSize(30, 15));
    ASSERT_EQ(zoomed.count(), 1);
    EXPECT_EQ(zoomed.at(0).at(0).toReal(), 1.0);
    EXPECT_EQ(view()->transform().m11(), 1.0);
    EXPECT_EQ(closed.count(), 0);
    GlimImageObject *cutOut = imageItemOf(scene());
    ASSERT_NE(cutOut, nullptr);
    EXPECT_EQ(cutOut->pixmap().size(), QSize(30, 15));
}

TEST_F(GlimWidgetTest, ClosingTheImageSendsNullPixmapThenZoomThenClosed)
{
    BlendImage image(QSize(40, 40), QRect(5, 5, 10, 10));
    emit GmModel::instance().outputImageChanged();
    QStringList order;
    QObject::connect(view(), &GlimWidget::imageUpdated, view(), [&](QPixmap pixmap) {
        order << (pixmap.isNull() ? "imageUpdated(null)" : "imageUpdated");
    });
    QObject::connect(view(), &GlimWidget::zoomedTo, view(),
                     [&](qreal zoom) { order << QStringLiteral("zoomedTo(%1)").arg(zoom); });
    QObject::connect(view(), &GlimWidget::imageClosed, view(), [&] { order << "imageClosed"; });
    QSignalSpy documentReset(document(), &GlimObject::updateImage);

    // Both model changes are emitted here, after the connections above were made.
    image.close();

    EXPECT_EQ(order, QStringList({"imageUpdated(null)", "zoomedTo(1)", "imageClosed"}));
    // The closed signal resets the composition document, which announces its empty picture.
    EXPECT_EQ(documentReset.count(), 1);
}

TEST_F(GlimWidgetTest, ComposeTabShowsTheCutOutAndEffectsTabTheGeneratedImage)
{
    // A 200 x 100 canvas centred on the origin.
    setCanvas(200, 100);
    BlendImage image(QSize(40, 40), QRect(5, 5, 10, 10));
    emit GmModel::instance().outputImageChanged();
    GlimImageObject *cutOut = imageItemOf(scene());
    QGraphicsPixmapItem *generated = generatedItemOf(scene());
    ASSERT_NE(cutOut, nullptr);
    ASSERT_NE(generated, nullptr);
    // The cut-out object's rendering reached the generated-image item at its offset.
    EXPECT_FALSE(generated->pixmap().isNull());
    // The generated picture sits where the cut-out's scene bounding rectangle begins.
    EXPECT_EQ(generated->pos(), cutOut->sceneBoundingRect().topLeft());

    struct Case
    {
        ImageView::ViewTab tab;
        bool cutOutShown;
        bool generatedShown;
    };
    // Effects shows only the generated picture, Compose only the cut-out, and Final neither.
    const Case cases[] = {{ImageView::Effects, false, true},
                          {ImageView::Compose, true, false},
                          {ImageView::Final, false, false}};
    for (const Case &c : cases) {
        window->view->viewTabChanged(c.tab);
        EXPECT_EQ(cutOut->isVisible(), c.cutOutShown) << c.tab;
        EXPECT_EQ(generated->isVisible(), c.generatedShown) << c.tab;
        // The cut-out starts fixed: its handles never show.
        EXPECT_FALSE(handleNear(scene(), QPointF(0, 0))->isVisible()) << c.tab;
    }
    // Once manipulation is allowed, the handles show on Compose but are hidden again on Effects.
    view()->cutOutObject()->allowManip(true);
    window->view->viewTabChanged(ImageView::Compose);
    EXPECT_TRUE(handleNear(scene(), QPointF(0, 0))->isVisible());
    window->view->viewTabChanged(ImageView::Effects);
    EXPECT_FALSE(handleNear(scene(), QPointF(0, 0))->isVisible());
}

TEST_F(GlimWidgetTest, ProcessedImageReplacesTheGeneratedPicture)
{
    view()->setGeneratedImageOffset(QPointF(-20, -10));
    view()->imageProcessed(solidImage(7, 5, Qt::blue));
    QGraphicsPixmapItem *generated = generatedItemOf(scene());
    ASSERT_NE(generated, nullptr);
    EXPECT_EQ(generated->pixmap().size(), QSize(7, 5));
    EXPECT_EQ(generated->pos(), QPointF(-20, -10));
}

TEST_F(GlimWidgetTest, CanvasGrownByATenthDecidesBetweenOneHundredPercentAndFitting)
{
    // The window must be shown so the viewport has its real size.
    ASSERT_TRUE(window->showAndWait());
    const QSize viewport = view()->viewport()->size();
    QSignalSpy zoomed(view(), &GlimWidget::zoomedTo);

    // Grown by 10 % the canvas still fits: 100 %.
    const qreal fitting = std::min(viewport.width(), viewport.height()) / 1.1 - 4;
    setCanvas(fitting, fitting);
    ASSERT_EQ(zoomed.count(), 1);
    EXPECT_EQ(zoomed.at(0).at(0).toReal(), 1.0);

    // Only the 10 % margin makes it too large: fitted.
    const qreal tight = std::min(viewport.width(), viewport.height()) - 4;
    setCanvas(tight, tight);
    ASSERT_EQ(zoomed.count(), 2);
    const qreal zoom = zoomed.at(1).at(0).toReal();
    EXPECT_LT(zoom, 1.0);
    EXPECT_EQ(zoom, view()->transform().m11());
    // The visible scene area must hold the canvas grown by 10 % and centred on the origin; half of
    // 1.1 * tight is tight * 0.55, and one pixel of slack allows for rounding.
    const QRectF visible = view()->mapToScene(view()->viewport()->rect()).boundingRect();
    EXPECT_TRUE(visible.adjusted(-1, -1, 1, 1)
                    .contains(QRectF(-tight * 0.55, -tight * 0.55, tight * 1.1, tight * 1.1)));
}

/// A composition tool that paints on the canvas and records what the view handed it.
class RecordingBrush : public GmTool, public CanvasBrush
{
public:
    // A tool named "Brush" with no icon, no texts and no parents.
    RecordingBrush()
        : GmTool(QStringLiteral("Brush"), QIcon(), QString(), QString(), nullptr, nullptr, nullptr)
    {
    }
    // Covers the Compose tab, which the mouse fixture shows.
    ImageView::ViewTabs supportedViewTabs() const override
    {
        return ImageView::Compose | ImageView::Effects;
    }
    void install(GmTool *) override { }
    void uninstall(GmTool *) override { }
    // Each handler records the event kind and the scene point the view passed in.
    void canvasPress(const QMouseEvent *, QPointF at) override { record("press", at); }
    void canvasMove(const QMouseEvent *, QPointF at) override { record("move", at); }
    void canvasRelease(const QMouseEvent *, QPointF at) override { record("release", at); }

    QStringList calls;

private:
    void record(const char *what, QPointF at)
    {
        // Records, for example, "press 12,34", matching the strings the test builds.
        calls << QStringLiteral("%1 %2,%3").arg(QLatin1String(what)).arg(at.x()).arg(at.y());
    }
};

/// Counts the mouse events that reach the scene.
class SceneMouseCounter : public QObject
{
public:
    int presses = 0;
    int moves = 0;
    int releases = 0;

protected:
    // Only counts, and returns false so every event still reaches the scene.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::GraphicsSceneMousePress)
            ++presses;
        else if (event->type() == QEvent::GraphicsSceneMouseMove)
            ++moves;
        else if (event->type() == QEvent::GraphicsSceneMouseRelease)
            ++releases;
        return false;
    }
};

// Builds a move event with an exact set of held buttons; the event's own button is NoButton
// because a move is not caused by a button. sendEvent delivers it synchronously.
void sendMove(QWidget *viewport, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), viewport->mapToGlobal(QPointF(at)),
                     Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

class GlimWidgetMouseTest : public GlimWidgetTest
{
protected:
    // Shows the window on the Compose tab, adds a 3000 x 2400 rectangle so there is room to
    // scroll, centres the view on the origin and starts counting the scene's mouse events.
    void SetUp() override
    {
        ASSERT_TRUE(window->showAndWait());
        window->showTab(ImageView::Compose);
        // A canvas larger than the viewport, so that there is something to scroll.
        scene().addRect(QRectF(-1500, -1200, 3000, 2400));
        view()->setSceneRect(scene().itemsBoundingRect());
        view()->centerOn(0, 0);
        scene().installEventFilter(&counter);
    }

    QWidget *viewport() const { return view()->viewport(); }

    // Installs a blend image before each test body runs.
    BlendImage image {QSize(40, 40), QRect(5, 5, 10, 10)};
    SceneMouseCounter counter;
};

TEST_F(GlimWidgetMouseTest, CanvasBrushGetsPressesLeftDragsAndReleasesInSceneCoordinates)
{
    // addTool keeps the tool and returns a pointer to it; installSlot makes it the active tool.
    auto *brush = window->addTool(std::make_unique<RecordingBrush>());
    ASSERT_TRUE(brush->installSlot());
    const QPoint at = viewport()->rect().center();
    const QPointF scenePoint = view()->mapToScene(at);

    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, at);
    sendMove(viewport(), at + QPoint(5, 0), Qt::LeftButton);
    // With both left and right held this is not a plain left drag. The brush does not record it,
    // nor the buttonless move that follows; both pass to the scene.
    sendMove(viewport(), at + QPoint(6, 0), Qt::LeftButton | Qt::RightButton);
    sendMove(viewport(), at + QPoint(7, 0), Qt::NoButton);
    // The release is at the press point, so it is recorded with the same scene coordinates as the
    // press.
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, at);

    const QPointF moved = view()->mapToScene(at + QPoint(5, 0));
    EXPECT_EQ(
        brush->calls,
        QStringList({QStringLiteral("press %1,%2").arg(scenePoint.x()).arg(scenePoint.y()),
                     QStringLiteral("move %1,%2").arg(moved.x()).arg(moved.y()),
                     QStringLiteral("release %1,%2").arg(scenePoint.x()).arg(scenePoint.y())}));
    // Only the moves the brush did not take reached the scene.
    EXPECT_EQ(counter.presses, 0);
    EXPECT_EQ(counter.moves, 2);
    EXPECT_EQ(counter.releases, 0);
}

TEST_F(GlimWidgetMouseTest, OtherToolsLeaveTheMouseToTheScene)
{
    const QPoint at = viewport()->rect().center();
    // No brush is installed, so the press, the move and the release each reach the scene once.
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, at);
    sendMove(viewport(), at + QPoint(3, 3), Qt::LeftButton);
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(counter.presses, 1);
    EXPECT_EQ(counter.moves, 1);
    EXPECT_EQ(counter.releases, 1);
}

TEST_F(GlimWidgetMouseTest, PanDragScrollsAgainstTheMouseAndSwapsTheHand)
{
    auto *pan = window->addTool(
        std::make_unique<GlimPanTool>(nullptr, nullptr, ToolOptions::instance(), view()));
    ASSERT_TRUE(pan->installSlot());
    // QSignalSpy needs the signal's argument type registered in order to store it.
    qRegisterMetaType<const QCursor *>();
    QSignalSpy cursors(&GmModel::instance(), &GmModel::cursorChanged);
    const QImage openHand
        = cv::picture(QStringLiteral(":/images/curs_data_handopen.png")).toImage();
    const QImage grabHand
        = cv::picture(QStringLiteral(":/images/curs_data_handgrab.png")).toImage();
    // The open hand shows as soon as the pan tool is installed, before any press.
    EXPECT_EQ(viewport()->cursor().pixmap().toImage(), openHand);

    // Moving without a press does nothing, not even in the scene.
    QScrollBar *horizontal = view()->horizontalScrollBar();
    QScrollBar *vertical = view()->verticalScrollBar();
    const int x0 = horizontal->value();
    const int y0 = vertical->value();
    const QPoint at = viewport()->rect().center();
    sendMove(viewport(), at + QPoint(30, 30), Qt::NoButton);
    EXPECT_EQ(horizontal->value(), x0);
    EXPECT_EQ(vertical->value(), y0);
    EXPECT_EQ(counter.moves, 0);

    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(pan->isDragging());
    EXPECT_EQ(viewport()->cursor().pixmap().toImage(), grabHand);
    sendMove(viewport(), at + QPoint(-40, 25), Qt::LeftButton);
    // A drag of 40 left and 25 down scrolls right by 40 and up by 25, so the canvas follows the
    // mouse.
    EXPECT_EQ(horizontal->value(), x0 + 40);
    EXPECT_EQ(vertical->value(), y0 - 25);
    // The total displacement from the press point is now -50, and the horizontal scroll is +50.
    sendMove(viewport(), at + QPoint(-50, 25), Qt::LeftButton);
    EXPECT_EQ(horizontal->value(), x0 + 50);
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, at + QPoint(-50, 25));
    EXPECT_FALSE(pan->isDragging());
    EXPECT_EQ(viewport()->cursor().pixmap().toImage(), openHand);
    // Exactly two cursor changes: the grab hand on press and the open hand on release.
    EXPECT_EQ(cursors.count(), 2);
    // While panning, none of the mouse events reach the scene.
    EXPECT_EQ(counter.presses + counter.moves + counter.releases, 0);

    // Switching tools in the middle of a drag ends it.
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(pan->isDragging());
    // Installing another tool in the middle of a drag ends the drag and resets the pan tool's
    // cursor.
    window->none->installSlot();
    EXPECT_FALSE(pan->isDragging());
    EXPECT_EQ(pan->cursor().pixmap().toImage(), openHand);
}

TEST_F(GlimWidgetMouseTest, PanToolWorksOnTheComposeAndEffectsTabsOnly)
{
    auto *pan = window->addTool(
        std::make_unique<GlimPanTool>(nullptr, nullptr, ToolOptions::instance(), view()));
    EXPECT_EQ(pan->supportedViewTabs(), ImageView::Compose | ImageView::Effects);
    EXPECT_EQ(pan->toolName(), QStringLiteral("Pan"));
    EXPECT_EQ(pan->toolAction()->shortcut(), QKeySequence(QStringLiteral("P")));
    EXPECT_TRUE(pan->toolAction()->isEnabled());
    window->showTab(ImageView::Effects);
    EXPECT_TRUE(pan->toolAction()->isEnabled());
    // The Workspace tab is not supported, so the tool's action is disabled there.
    window->showTab(ImageView::Workspace);
    EXPECT_FALSE(pan->toolAction()->isEnabled());
}

} // namespace
