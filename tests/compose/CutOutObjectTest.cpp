/*
 * Tests the image item a CutOutObject puts into a bare QGraphicsScene. It checks the item's z
 * order and editability, how a picture is fitted into 90 % of the canvas, and how the item keeps
 * its place and relative size when the canvas changes. It also checks the generated image and
 * offset the object announces, and the size of its handles when zoomed. The tests set the canvas
 * through the document's setCanvasRect and expect the item to follow. Each test gets a new object
 * and scene and, through DocumentTest, a new document.
 */
#include "compose/CutOutObject.h"

#include "compose/CanvasItemFixtures.h"
#include "compose/ComposeFixtures.h"
#include "compose/GlimImageObject.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <cmath>
#include <memory>

namespace {

using namespace composefixtures;

constexpr double kTolerance = 1e-6;

class CutOutObjectTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        // The object makes its own item in the scene; imageItemOf finds it there for the checks.
        cutOut_ = std::make_unique<CutOutObject>(&scene_);
        item_ = imageItemOf(scene_);
        ASSERT_NE(item_, nullptr);
    }
    void TearDown() override
    {
        // The cut-out object is destroyed before DocumentTest deletes the document.
        cutOut_.reset();
        DocumentTest::TearDown();
    }

    /// The announcements in order: 'O' for an offset, 'I' for an image.
    QString recordAnnouncements()
    {
        // Using the cut-out object as the context removes these connections when it is destroyed.
        // The returned order_ is empty, since the lambdas have not run yet.
        QObject::connect(cutOut_.get(), &CutOutObject::generatedImageOffsetChanged, cutOut_.get(),
                         [this](QPointF offset) {
                             order_ += 'O';
                             lastOffset_ = offset;
                         });
        QObject::connect(cutOut_.get(), &CutOutObject::generatedImageChanged, cutOut_.get(),
                         [this](QImage image) {
                             order_ += 'I';
                             lastImage_ = image;
                         });
        return order_;
    }

    QGraphicsScene scene_;
    std::unique_ptr<CutOutObject> cutOut_;
    GlimImageObject *item_ = nullptr;
    QString order_;
    QPointF lastOffset_;
    QImage lastImage_;
};

TEST_F(CutOutObjectTest, StartsFixedAboveTheBackground)
{
    EXPECT_EQ(item_->zValue(), 100);
    EXPECT_FALSE(item_->isEditable());
    EXPECT_FALSE(item_->flags() & QGraphicsItem::ItemIsMovable);
    cutOut_->updateImage(solidPixmap(100, 50, Qt::red));
    EXPECT_FALSE(handleNear(scene_, QPointF(0, 0))->isVisible());
    cutOut_->allowManip(true);
    EXPECT_TRUE(item_->isEditable());
    EXPECT_TRUE(handleNear(scene_, QPointF(0, 0))->isVisible());
    cutOut_->allowManip(false);
    EXPECT_FALSE(handleNear(scene_, QPointF(0, 0))->isVisible());
}

TEST_F(CutOutObjectTest, FirstCanvasBeforeAnyPictureLeavesTheItemFinite)
{
    // Before any picture there is nothing to scale, so the scale stays 1 and no transform entry
    // may become infinite or NaN. The bounds are the canvas itself, and the largest size is three
    // times it.
    setCanvas(1000, 800);
    const QTransform t = item_->sceneTransform();
    for (qreal value : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
        EXPECT_TRUE(std::isfinite(value));
    EXPECT_EQ(item_->scaleX(), 1);
    EXPECT_EQ(item_->positionBounds, QRectF(-500, -400, 1000, 800));
    EXPECT_EQ(item_->maximumSize, QSizeF(3000, 2400));

    // The first picture is then fitted into 90 % of the canvas.
    cutOut_->updateImage(solidPixmap(400, 300, Qt::red));
    // 90 % of 1000 x 800 is 900 x 720; the scale is the smaller of 900 / 400 = 2.25 and 720 / 300
    // = 2.4.
    EXPECT_NEAR(item_->scaleX(), 2.25, kTolerance);
    EXPECT_EQ(item_->pos(), QPointF(0, 0));
}

TEST_F(CutOutObjectTest, FirstCanvasAfterThePictureFitsItIntoNinetyPercent)
{
    cutOut_->updateImage(solidPixmap(400, 300, Qt::red));
    setCanvas(1000, 800);
    EXPECT_NEAR(item_->scaleX(), 2.25, kTolerance);
    EXPECT_NEAR(item_->scaleY(), 2.25, kTolerance);
    EXPECT_EQ(item_->pos(), QPointF(0, 0));
}

struct ResizeCase
{
    const char *name;
    QSizeF newCanvas;
    double scaleFactor;
    QPointF newCentre;
};
GLIM_CASE_NAME(ResizeCase, name);

class CanvasResizeTest : public CutOutObjectTest, public ::testing::WithParamInterface<ResizeCase>
{
};

TEST_P(CanvasResizeTest, CutOutKeepsItsPlaceAndRelativeSize)
{
    setCanvas(400, 300);
    cutOut_->updateImage(solidPixmap(100, 50, Qt::red));
    const double scaleBefore = item_->scaleX();
    // 90 % of 400 x 300 is 360 x 270; a 100 x 50 picture gets the smaller of 3.6 and 5.4.
    ASSERT_NEAR(scaleBefore, 3.6, kTolerance);
    item_->setPos(50, -20);

    setCanvas(GetParam().newCanvas.width(), GetParam().newCanvas.height());
    EXPECT_NEAR(item_->scaleX(), scaleBefore * GetParam().scaleFactor, kTolerance);
    EXPECT_NEAR(item_->scaleY(), scaleBefore * GetParam().scaleFactor, kTolerance);
    EXPECT_NEAR(item_->pos().x(), GetParam().newCentre.x(), kTolerance);
    EXPECT_NEAR(item_->pos().y(), GetParam().newCentre.y(), kTolerance);
}

// Positions scale per axis with the canvas, but the size scales by the square root of the area
// ratio. For 800 x 300 the width doubles and the height stays, so the scale grows by √2 and (50,
// -20) becomes (100, -20).
INSTANTIATE_TEST_SUITE_P(
    Canvases, CanvasResizeTest,
    ::testing::Values(ResizeCase {"canvas 800x600", QSizeF(800, 600), 2.0, QPointF(100, -40)},
                      ResizeCase {"canvas 800x300", QSizeF(800, 300), std::sqrt(2.0),
                                  QPointF(100, -20)},
                      ResizeCase {"canvas 200x150", QSizeF(200, 150), 0.5, QPointF(25, -10)}));

TEST_F(CutOutObjectTest, GeneratedImageIsTheItemAsShownWithItsCornerAsOffset)
{
    setCanvas(400, 300);
    recordAnnouncements();
    cutOut_->updateImage(solidPixmap(100, 50, Qt::red));
    // One offset, then one image.
    EXPECT_EQ(order_, "OI");
    // 100 x 50 scaled by 3.6 and centred on the canvas.
    EXPECT_EQ(lastImage_.size(), QSize(360, 180));
    // 360 x 180 centred on the origin has its corner at (-180, -90), and its middle pixel is red.
    EXPECT_NEAR(lastOffset_.x(), -180, kTolerance);
    EXPECT_NEAR(lastOffset_.y(), -90, kTolerance);
    EXPECT_EQ(lastImage_.pixel(180, 90), qRgb(255, 0, 0));
}

TEST_F(CutOutObjectTest, RotatedCutOutFillsItsTurnedBoundingBoxWithTransparentCorners)
{
    setCanvas(400, 300);
    cutOut_->updateImage(solidPixmap(100, 100, Qt::red));
    cutOut_->allowManip(true);
    recordAnnouncements();
    // Turn the top-right corner to the right of the centre: about 45 degrees clockwise.
    dragHandle(scene_, handleNear(scene_, topRightOf(*item_)), {QPointF(200, 0)});
    ASSERT_NEAR(item_->angle(), -std::atan2(-50.0, 49.0) * 180 / M_PI, 1e-9);
    QSignalSpy settled(cutOut_.get(), &CutOutObject::generatedImageChanged);
    // The turned rendering comes after the item's settling timer, so the test waits up to one
    // second for it.
    ASSERT_TRUE(settled.wait(1000));

    const QRectF box = item_->sceneBoundingRect();
    EXPECT_GT(box.width(), 270 * 1.4);
    EXPECT_EQ(lastImage_.size(), QSize(qRound(box.width()), qRound(box.height())));
    EXPECT_EQ(lastOffset_, box.topLeft());
    // The corners of the bounding box lie outside the turned square and stay transparent, while
    // the middle is red.
    EXPECT_EQ(qAlpha(lastImage_.pixel(3, 3)), 0);
    EXPECT_EQ(qAlpha(lastImage_.pixel(lastImage_.width() - 4, lastImage_.height() - 4)), 0);
    EXPECT_EQ(lastImage_.pixel(lastImage_.width() / 2, lastImage_.height() / 2), qRgb(255, 0, 0));
}

TEST_F(CutOutObjectTest, EveryImageIsAnnouncedAfterItsOffset)
{
    recordAnnouncements();
    cutOut_->updateImage(solidPixmap(100, 50, Qt::red));
    setCanvas(400, 300);
    cutOut_->allowManip(true);
    item_->setPos(30, 10);
    // Gives the item's settling timer time to fire.
    QTest::qWait(80); // the item's settling timer
    cutOut_->updateImage(solidPixmap(80, 80, Qt::blue));
    setCanvas(800, 600);
    QTest::qWait(80);
    // Each of the five changes above renders at least once, and the item's settling timer
    // adds renderings of its own; every one is a pair.
    EXPECT_GE(order_.size(), 10);
    EXPECT_TRUE(QRegularExpression("^(OI)+$").match(order_).hasMatch()) << order_.toStdString();
}

TEST_F(CutOutObjectTest, HandlesKeepTheirScreenSizeAtEveryZoom)
{
    cutOut_->updateImage(solidPixmap(100, 50, Qt::red));
    // At a viewport scale of 4, a handle is expected to be 8 scene units wide.
    cutOut_->viewportScaleChangedSlot(4);
    EXPECT_NEAR(handleNear(scene_, QPointF(0, 0))->sceneBoundingRect().width(), 8, kTolerance);
}

} // namespace
