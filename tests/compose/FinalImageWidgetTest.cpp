/*
 * Tests how the final image view paints the document's final picture. The fixture pushes a solid
 * picture into the document by calling its finalImageDone slot by name, renders the widget onto a
 * white image, and finds the bounding box of the pixels that have exactly the picture colour. The
 * tests cover a large picture scaled down with a one-pixel grey frame, a small picture centred at
 * its own size, a tall picture limited by the height, nothing painted when there is no picture or
 * no room, and the view cleared by a document reset.
 */
#include "compose/FinalImageWidget.h"

#include "compose/ComposeFixtures.h"
#include "compose/GlimObject.h"

#include <gtest/gtest.h>

namespace {

using namespace composefixtures;

// The picture and frame colours differ from white and from each other, so pixels can be classified
// by exact equality.
const QRgb kPicture = qRgb(200, 30, 30);
const QRgb kFrame = qRgb(128, 128, 128);

class FinalImageWidgetTest : public DocumentTest
{
protected:
    void showFinalPicture(QSize size)
    {
        // A direct connection runs the slot before invokeMethod returns, so the widget already
        // holds the picture when the test renders it; the assertion fails if no slot matches this
        // name and these argument types.
        ASSERT_TRUE(QMetaObject::invokeMethod(
            document(), "finalImageDone", Qt::DirectConnection,
            Q_ARG(QImage, solidImage(size.width(), size.height(), QColor(kPicture))),
            Q_ARG(QByteArray, QByteArray(100, 'x'))));
    }
    /// The widget as it paints itself over a white background.
    QImage painted(QSize widgetSize)
    {
        widget.resize(widgetSize);
        QImage image(widgetSize, QImage::Format_RGB32);
        image.fill(Qt::white);
        // Empty render flags leave out the window background, so any pixel the widget does not
        // paint keeps the white fill.
        widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    }
    /// The rectangle covered by picture pixels (empty when there are none).
    static QRect pictureArea(const QImage &image)
    {
        // Uniting a null rectangle with a 1 x 1 rectangle gives that rectangle, so the result is
        // the bounding box of all matches, not their exact shape.
        QRect area;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == kPicture)
                    area |= QRect(x, y, 1, 1);
        return area;
    }

    FinalImageWidget widget;
};

TEST_F(FinalImageWidgetTest, LargePictureIsScaledIntoTheLimitsAndFramed)
{
    showFinalPicture(QSize(1000, 800));
    const QImage image = painted(QSize(900, 700));
    // The scaled 797 x 640 picture is centred: (900 - 797) / 2 = 51 and (700 - 640) / 2 = 30.
    EXPECT_EQ(pictureArea(image), QRect(51, 30, 797, 640));
    // A one-pixel frame just outside the picture.
    for (const QPoint p : {QPoint(50, 29), QPoint(848, 29), QPoint(50, 670), QPoint(848, 670),
                           QPoint(400, 29), QPoint(50, 300)})
        EXPECT_EQ(image.pixel(p), kFrame) << p.x() << "," << p.y();
    // One pixel further out than the frame corner is still white, so the frame is a single pixel
    // wide.
    EXPECT_EQ(image.pixel(49, 28), qRgb(255, 255, 255));
}

TEST_F(FinalImageWidgetTest, SmallPictureIsDrawnAtItsOwnSizeInTheMiddle)
{
    showFinalPicture(QSize(300, 200));
    const QImage image = painted(QSize(900, 700));
    // Unscaled and centred: (900 - 300) / 2 = 300 and (700 - 200) / 2 = 250.
    EXPECT_EQ(pictureArea(image), QRect(300, 250, 300, 200));
    EXPECT_EQ(image.pixel(299, 249), kFrame);
    EXPECT_EQ(image.pixel(600, 450), kFrame);
}

TEST_F(FinalImageWidgetTest, TallPictureIsLimitedByTheHeight)
{
    // rh = 697 / 1400 < rw = 800 / 900: the height becomes 694, the width 0.497... x 900.
    showFinalPicture(QSize(900, 1400));
    const QImage image = painted(QSize(900, 700));
    EXPECT_EQ(pictureArea(image), QRect((900 - 448) / 2, (700 - 694) / 2, 448, 694));
}

TEST_F(FinalImageWidgetTest, NothingIsDrawnWithoutRoomOrWithoutPicture)
{
    // Before any picture reaches the document, no picture pixels are painted.
    EXPECT_TRUE(pictureArea(painted(QSize(300, 300))).isNull());
    showFinalPicture(QSize(1000, 800));
    // Each size is too small to hold the picture and its frame, and every pixel must stay white.
    for (const QSize size : {QSize(3, 400), QSize(400, 2), QSize(5, 5), QSize(1, 1)}) {
        const QImage image = painted(size);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255))
                    << size.width() << "x" << size.height() << " at " << x << "," << y;
    }
}

TEST_F(FinalImageWidgetTest, ResetOfTheDocumentClearsTheView)
{
    showFinalPicture(QSize(300, 200));
    // The reset must also reach the view, which then paints no picture.
    document()->reset();
    EXPECT_TRUE(pictureArea(painted(QSize(900, 700))).isNull());
}

} // namespace
