/*
 * Checks the zoom canvas's geometry and plain drawing without a harness: fitting and clamping the
 * zoom, centring an image smaller than the viewport, which view tab shows the working image, the
 * window-coloured background, and which drops emit loadFile. The fixture parents a new canvas to
 * an 800 x 600 viewport widget, which owns it. Each test creates a ModelImage, which the canvas
 * reacts to, as the new-image test shows, and then reads currentZoom, imageRectangle, sizeHint or
 * a grab.
 */
#include "workspace/GmZoomWidget.h"

#include "workspace/CvWorkspace.h"

#include "workspace/ModelImage.h"

#include "testsupport/ShellServicesStub.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class ZoomCanvasTest : public ::testing::Test
{
protected:
    ZoomCanvasTest()
    {
        viewport.resize(800, 600);
        // The canvas is parented to the viewport, so Qt deletes it with the viewport.
        canvas = new GmZoomWidget;
        canvas->setParent(&viewport);
        viewport.show();
    }

    ShellServicesStub services;
    QWidget viewport;
    GmZoomWidget *canvas;
};

TEST_F(ZoomCanvasTest, FitToScalesTheLargerSideAndStopsAtTheCap)
{
    struct Case
    {
        QSize image;
        double zoom;
    };
    // Fitting takes the smaller of the two ratios: 4000 x 2000 gives min(0.2, 0.3); 100 x 100
    // would give 6 but is capped at 4; 2000 x 4000 gives min(0.4, 0.15).
    const Case cases[]
        = {{{4000, 2000}, 0.2}, {{100, 100}, 4.0}, {{2000, 4000}, 0.15}, {{800, 600}, 1.0}};
    for (const Case &c : cases) {
        ModelImage image(c.image);
        canvas->fitTo(800, 600);
        EXPECT_DOUBLE_EQ(canvas->currentZoom(), c.zoom)
            << c.image.width() << "x" << c.image.height();
    }
    // Without an image the fitted size is that of a 1 x 1 image.
    canvas->fitTo(800, 600);
    // A 1 x 1 image would fit at 600, so the cap of 4 applies.
    EXPECT_DOUBLE_EQ(canvas->currentZoom(), 4.0);
}

TEST_F(ZoomCanvasTest, ANewImageStartsFittedToTheViewport)
{
    ModelImage image(QSize(1600, 400));
    // 800 / 1600 = 0.5 and 600 / 400 = 1.5, so the new image opens at 0.5.
    EXPECT_DOUBLE_EQ(canvas->currentZoom(), 0.5);
}

TEST_F(ZoomCanvasTest, SetZoomMultipliesOrReplacesAndIsCappedAndPositive)
{
    ModelImage image(QSize(100, 50));
    struct Step
    {
        bool absolute;
        double value;
        double zoom;
    };
    // 3.5 times 1.25 would be 4.375 and is capped at 4; zero and negative values leave the zoom at
    // 4; 0.3 times 0.8 gives 0.24.
    const Step steps[] = {
        {true, 3.5, 3.5},  {false, 1.25, 4.0}, {false, 1.25, 4.0}, {true, 0.0, 4.0},
        {true, -2.0, 4.0}, {false, 0.0, 4.0},  {true, 0.3, 0.3},   {false, 0.8, 0.24},
    };
    for (const Step &step : steps) {
        canvas->setZoom(step.absolute, step.value);
        EXPECT_DOUBLE_EQ(canvas->currentZoom(), step.zoom) << step.value;
        // After every change the canvas has already been resized to its own size hint.
        EXPECT_EQ(canvas->size(), canvas->sizeHint());
    }
}

TEST_F(ZoomCanvasTest, ImageSmallerThanTheViewportIsCentredOddPixelRightAndBottom)
{
    ModelImage image(QSize(101, 51));
    canvas->setZoom(true, 1.0);
    EXPECT_EQ(canvas->zoomedImageSize(), QSize(101, 51));
    EXPECT_EQ(canvas->sizeHint(), QSize(800, 600));
    // (800 - 101) / 2 = 349.5 is truncated to 349, putting the odd pixel on the right; likewise
    // (600 - 51) / 2 gives 274.
    EXPECT_EQ(canvas->imageRectangle(), QRect(349, 274, 101, 51));

    canvas->setZoom(true, 3.3); // 333.3 x 168.3, truncated
    EXPECT_EQ(canvas->zoomedImageSize(), QSize(333, 168));
    // (800 - 333) / 2 = 233.5 gives 233, and (600 - 168) / 2 gives 216.
    EXPECT_EQ(canvas->imageRectangle(), QRect(233, 216, 333, 168));
}

TEST_F(ZoomCanvasTest, LargerImageFillsTheCanvasFromTheOrigin)
{
    ModelImage image(QSize(1000, 300));
    canvas->setZoom(true, 1.0);
    // A side wider than the viewport sets the hint's width and starts at x 0, while the shorter
    // side is still centred: (600 - 300) / 2 = 150.
    EXPECT_EQ(canvas->sizeHint(), QSize(1000, 600));
    EXPECT_EQ(canvas->imageRectangle(), QRect(0, 150, 1000, 300));
}

TEST_F(ZoomCanvasTest, WithoutAnImageTheRectangleIsInvalidAndTheSizeZero)
{
    canvas->layoutImage();
    EXPECT_FALSE(canvas->imageRectangle().isValid());
    EXPECT_EQ(canvas->zoomedImageSize(), QSize(0, 0));
    EXPECT_EQ(canvas->sizeHint(), QSize(800, 600));
}

TEST_F(ZoomCanvasTest, ShowsTheWorkingImageOnTheWorkspaceTabOnly)
{
    // Before any tab change, nothing is shown.
    EXPECT_EQ(canvas->shown(), GmZoomWidget::NothingShown);
    const QPair<ImageView::ViewTab, int> steps[]
        = {{ImageView::Workspace, GmZoomWidget::WorkingImage},
           {ImageView::Compose, GmZoomWidget::NothingShown},
           {ImageView::Final, GmZoomWidget::NothingShown},
           {ImageView::Workspace, GmZoomWidget::WorkingImage}};
    for (const auto &step : steps) {
        canvas->viewTabChangedSlot(step.first);
        EXPECT_EQ(canvas->shown(), step.second);
    }
}

TEST_F(ZoomCanvasTest, WindowColourWithoutAnImageAndAroundASmallerOne)
{
    QPalette colours = canvas->palette();
    colours.setColor(QPalette::Window, QColor(10, 200, 30));
    canvas->setPalette(colours);
    canvas->resize(800, 600);
    canvas->viewTabChangedSlot(ImageView::Workspace);
    QImage grab = canvas->grab().toImage();
    EXPECT_EQ(grab.pixelColor(400, 300), QColor(10, 200, 30));

    ModelImage image(QSize(100, 100));
    canvas->setZoom(true, 1.0);
    grab = canvas->grab().toImage();
    // Both points lie outside the 100 x 100 image centred at (350, 250), so they show the window
    // colour.
    EXPECT_EQ(grab.pixelColor(5, 5), QColor(10, 200, 30));
    EXPECT_EQ(grab.pixelColor(795, 595), QColor(10, 200, 30));
}

/// A drag carrying `urls` over the canvas: whether it was accepted, and what was emitted on drop.
struct DropResult
{
    bool accepted;
    QStringList loaded;
};

// Sends a drag enter and then a drop whatever the enter's outcome; the spy collects the first
// argument of each loadFile emission.
DropResult dragAndDrop(GmZoomWidget *canvas, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    QSignalSpy loaded(canvas, &GmZoomWidget::loadFile);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &drop);
    // Acceptance is read from the enter event only.
    DropResult result {enter.isAccepted(), {}};
    for (const QList<QVariant> &call : loaded)
        result.loaded.append(call.at(0).toString());
    return result;
}

TEST_F(ZoomCanvasTest, OnlyOneExistingLocalFileCanBeDropped)
{
    QTemporaryDir folder;
    const QString first = folder.filePath("one.png");
    const QString second = folder.filePath("two.png");
    for (const QString &path : {first, second}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    const DropResult one = dragAndDrop(canvas, {QUrl::fromLocalFile(first)});
    EXPECT_TRUE(one.accepted);
    EXPECT_EQ(one.loaded, QStringList({QFileInfo(first).absoluteFilePath()}));

    // Refused cases are two files, a folder, a missing file, a remote URL and an empty list; none
    // may be accepted or emit loadFile.
    const QList<QList<QUrl>> refused = {
        {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)},
        {QUrl::fromLocalFile(folder.path())},
        {QUrl::fromLocalFile(folder.filePath("missing.png"))},
        {QUrl("https://example.org/image.png")},
        {},
    };
    for (const QList<QUrl> &urls : refused) {
        const DropResult result = dragAndDrop(canvas, urls);
        EXPECT_FALSE(result.accepted) << urls.size();
        EXPECT_TRUE(result.loaded.isEmpty());
    }
}

} // namespace
