// The road of the final picture on a photograph: the document model's blend image (the kite
// with everything outside an ellipse cut away) goes through the composition view's
// outputImageChanged to the cut-out object, its rendering to the composition document, the
// document's final JPEG to the final image view, and its size to the compression tool's label.
//
// With GLIM_SCREENSHOT_DIR set, the window is also saved there as "compose-view.png" (the
// "2. Compose Picture" tab) and "final-image-view.png" (the "4. Final Image" tab).

#include "compose/ComposeFixtures.h"
#include "compose/CompositionWindow.h"
#include "compose/CompressTool.h"
#include "compose/FinalImageWidget.h"
#include "compose/GlimImageObject.h"
#include "compose/GlimObject.h"
#include "compose/GlimWidget.h"
#include "compose/GlimZoomTool.h"
#include "model/CvSourceImage.h"
#include "model/GmModel.h"
#include "testsupport/Photo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGraphicsRectItem>
#include <QLabel>
#include <QSignalSpy>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

using namespace composefixtures;

constexpr int kPhotoWidth = 640;
constexpr int kPhotoHeight = 400;
/// The kept part of the photograph: the ellipse inscribed in this rectangle.
const QRect kEllipse(140, 40, 360, 300);
const QSize kCanvas(600, 450);
const QColor kBackground(170, 205, 235);

/// The kite photograph at 640 x 400 in the engine's layout, transparent outside the ellipse.
bool makeBlendPixels(testsupport::Photo &photo)
{
    try {
        photo = testsupport::resized(testsupport::loadTestPhoto("kite-2560x1600.jpg"), kPhotoWidth,
                                     kPhotoHeight);
    } catch (const std::runtime_error &) {
        return false;
    }
    const QPointF centre = QRectF(kEllipse).center();
    const double a = kEllipse.width() / 2.0;
    const double b = kEllipse.height() / 2.0;
    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x) {
            const double dx = (x + 0.5 - centre.x()) / a;
            const double dy = (y + 0.5 - centre.y()) / b;
            if (dx * dx + dy * dy > 1.0)
                photo.row(y)[4 * x + 3] = 0;
        }
    return true;
}

CvSourceImage::PixelView viewOf(testsupport::Photo &photo)
{
    CvSourceImage::PixelView view;
    view.width = photo.width;
    view.height = photo.height;
    view.pixels = photo.bgra.data();
    view.bytesPerRow = photo.stride();
    return view;
}

void saveScreenshot(QWidget *window, const char *name)
{
    const QByteArray folder = qgetenv("GLIM_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QTest::qWait(100);
    EXPECT_TRUE(window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name)));
}

class FinalPictureRoadTest : public DocumentTest
{
protected:
    void TearDown() override
    {
        GmModel::instance().forgetImages();
        window.reset();
        DocumentTest::TearDown();
    }

    std::unique_ptr<CompositionWindow> window = std::make_unique<CompositionWindow>();
};

TEST_F(FinalPictureRoadTest, BlendImageBecomesTheFinalPictureAndItsSize)
{
    testsupport::Photo blendPixels;
    testsupport::Photo sourcePixels;
    if (!makeBlendPixels(blendPixels))
        GTEST_SKIP() << "test photographs not found in " GLIM_TESTDATA_DIR;
    sourcePixels = blendPixels;
    CvSourceImage source(viewOf(sourcePixels), QStringLiteral("kite.jpg"));
    CvSourceImage blend(viewOf(blendPixels), QStringLiteral("kite.jpg"));
    GlimWidget *view = window->glimWidget;
    auto *compress
        = window->addTool(std::make_unique<CompressTool>(nullptr, ToolOptions::instance(), view));
    QLabel *sizeLabel = nullptr;
    for (QLabel *label : compress->optionsPage()->findChildren<QLabel *>())
        if (label->toolTip() == QStringLiteral("Actual file size of the generated image"))
            sizeLabel = label;
    ASSERT_NE(sizeLabel, nullptr);
    ASSERT_TRUE(window->showAndWait());

    // The canvas and its background, as the size and background tools set them.
    const QRectF canvas(-kCanvas.width() / 2.0, -kCanvas.height() / 2.0, kCanvas.width(),
                        kCanvas.height());
    document()->setCanvasRect(canvas);
    document()->backgroundChanged(solidPixmap(kCanvas.width(), kCanvas.height(), kBackground));
    QGraphicsRectItem *backgroundItem = view->scene()->addRect(canvas, Qt::NoPen, kBackground);
    backgroundItem->setZValue(10);

    QSignalSpy cutOuts(view, &GlimWidget::imageUpdated);
    QSignalSpy started(document(), &GlimObject::startedImageProcessing);
    GmModel::instance().installImages(&source, &blend);
    emit GmModel::instance().tellImageChanged(&source);
    emit GmModel::instance().outputImageChanged();

    // The cut-out is the blend image cropped to its kept pixels.
    ASSERT_EQ(cutOuts.count(), 1);
    const QPixmap cutOut = cutOuts.at(0).at(0).value<QPixmap>();
    EXPECT_EQ(cutOut.size(), kEllipse.size());
    GlimImageObject *item = nullptr;
    for (QGraphicsItem *candidate : view->scene()->items())
        if ((item = dynamic_cast<GlimImageObject *>(candidate)) != nullptr)
            break;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->pixmap().size(), kEllipse.size());
    EXPECT_TRUE(item->isVisible());

    ASSERT_TRUE(waitUntil([&] { return !document()->finalJpeg().isEmpty(); }, 60000));
    EXPECT_GE(started.count(), 1);
    const QByteArray jpeg = document()->finalJpeg();
    const qsizetype kilobytes = (jpeg.size() + 1023) / 1024;
    EXPECT_LE(kilobytes, 80);
    EXPECT_EQ(sizeLabel->text(), QStringLiteral("%1 KB").arg(kilobytes));

    // The saved bytes decode to the picture shown: the kite in the middle of the background.
    const QImage decoded = QImage::fromData(jpeg, "JPEG").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(decoded.size(), kCanvas);
    const QImage shown = document()->finalPixmap().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, decoded);
    const auto near = [](QRgb a, QColor b) {
        return std::abs(qRed(a) - b.red()) < 12 && std::abs(qGreen(a) - b.green()) < 12
            && std::abs(qBlue(a) - b.blue()) < 12;
    };
    EXPECT_TRUE(near(decoded.pixel(8, 8), kBackground));
    EXPECT_TRUE(near(decoded.pixel(kCanvas.width() - 8, kCanvas.height() - 8), kBackground));
    EXPECT_FALSE(near(decoded.pixel(kCanvas.width() / 2, kCanvas.height() / 2), kBackground));

    // The compose tab shows the cut-out on the canvas, with the zoom tool's options above.
    auto *zoom = window->addTool(
        std::make_unique<GlimZoomTool>(nullptr, nullptr, ToolOptions::instance(), view));
    window->showTab(ImageView::Compose);
    ASSERT_TRUE(zoom->installSlot());
    EXPECT_TRUE(item->isVisible());
    saveScreenshot(window.get(), "compose-view.png");

    // The final image view shows that picture unscaled in its middle.
    window->showTab(ImageView::Final);
    ASSERT_TRUE(compress->installSlot());
    FinalImageWidget *finalView = window->finalImageWidget;
    QImage painted(finalView->size(), QImage::Format_RGB32);
    painted.fill(Qt::white);
    finalView->render(&painted, QPoint(), QRegion(), QWidget::RenderFlags());
    const QPoint corner((finalView->width() - kCanvas.width()) / 2,
                        (finalView->height() - kCanvas.height()) / 2);
    EXPECT_EQ(painted.copy(QRect(corner, kCanvas)), shown);

    saveScreenshot(window.get(), "final-image-view.png");
}

} // namespace
