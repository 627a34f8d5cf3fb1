/*
 * Tests the canvas picture item with its three handles (scale, rotate and drag) in a scene. The
 * fixture creates items in a member scene, passing a QAction whose trigger() is the item's
 * settling callback, and the shared fixtures find handles by their scene position and drag them
 * with the mouse. The tests cover fitting the first picture to the canvas, replacement that keeps
 * place and angle, scale caps and mirroring, snapping the rotation to a quadrant with Shift,
 * clamping the position, the debounced settle call, handle visibility, deleted handles and
 * rendering a turned item.
 */
#include "compose/GlimImageObject.h"

#include "compose/CanvasItemFixtures.h"
#include "compose/ComposeFixtures.h"
#include "compose/Handle.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsScene>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <cmath>

namespace {

using namespace composefixtures;

// Scale and position checks go through floating-point transforms, so exact equality is only used
// where the values are whole numbers.
constexpr double kTolerance = 1e-6;

// Compares each coordinate separately, so a failure shows which axis is off.
void expectNear(const QPointF &actual, const QPointF &expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

class GlimImageObjectTest : public DocumentTest
{
protected:
    /// An editable, visible item in the scene whose settling timer triggers `settled_`.
    GlimImageObject *makeItem()
    {
        // The scene takes the item, so the tests do not delete the items they create unless they
        // first remove them from the scene.
        auto *item = new GlimImageObject(&scene_, &settled_, SLOT(trigger()));
        return item;
    }

    /// An item showing a `width` x `height` picture at scale 1 on the scene origin.
    GlimImageObject *itemAtScaleOne(int width, int height)
    {
        GlimImageObject *item = makeItem();
        // Passing the picture's own size instead of (-1, -1), which the other tests use for
        // fitting, gives a scale of 1 and an unturned item on the origin.
        item->setImage(solidPixmap(width, height, Qt::red), QSizeF(width, height));
        return item;
    }

    // Declared before the scene, so the scene is destroyed first and deletes its items while the
    // action they trigger still exists.
    QAction settled_;
    QGraphicsScene scene_;
};

TEST_F(GlimImageObjectTest, StartsWithoutPictureAndWithHiddenHandlesAboveTheCanvas)
{
    GlimImageObject *item = makeItem();
    EXPECT_TRUE(item->pixmap().isNull());
    int handles = 0;
    for (QGraphicsItem *other : scene_.items())
        if (auto *handle = dynamic_cast<Handle *>(other)) {
            ++handles;
            EXPECT_FALSE(handle->isVisible());
            // The handles sit above the canvas at z 300, and an offset of -16 centres the 32-pixel
            // picture on the handle's position.
            EXPECT_EQ(handle->zValue(), 300);
            EXPECT_EQ(handle->pixmap().size(), QSize(32, 32));
            EXPECT_EQ(handle->offset(), QPointF(-16, -16));
            // The handles are top-level scene items, not children of the picture, so the item's
            // transform does not scale or turn them.
            EXPECT_EQ(handle->parentItem(), nullptr);
        }
    // One handle of each kind.
    EXPECT_EQ(handles, 3);
    EXPECT_EQ(item->transformationMode(), Qt::SmoothTransformation);
}

TEST_F(GlimImageObjectTest, FirstPictureFitsNinetyPercentOfTheCanvasCentred)
{
    setCanvas(1000, 800);
    GlimImageObject *item = makeItem();
    item->setImage(solidPixmap(400, 300, Qt::red), QSizeF(-1, -1));
    // 90 % of the canvas is 900 x 720; 900 / 400 = 2.25 and 720 / 300 = 2.4, and the smaller
    // factor is kept for both axes.
    EXPECT_NEAR(item->scaleX(), 2.25, kTolerance);
    EXPECT_NEAR(item->scaleY(), 2.25, kTolerance);
    EXPECT_EQ(item->pos(), QPointF(0, 0));
    // The offset is minus half the picture, so the item's position is the picture centre.
    EXPECT_EQ(item->offset(), QPointF(-200, -150));
    const QRectF shown = item->sceneBoundingRect();
    EXPECT_NEAR(shown.width(), 900, kTolerance);
    EXPECT_NEAR(shown.height(), 675, kTolerance);
    expectNear(shown.center(), QPointF(0, 0));
    // Handles at the corners of the displayed picture, shown since the item is editable.
    Handle *scale = handleNear(scene_, QPointF(450, 337.5));
    EXPECT_TRUE(scale->isVisible());
    expectNear(scale->pos(), QPointF(450, 337.5));
    expectNear(handleNear(scene_, QPointF(-450, -337.5))->pos(), QPointF(-450, -337.5));
}

TEST_F(GlimImageObjectTest, WiderReplacementHalvesTheScalesAndKeepsPlaceAndAngle)
{
    setCanvas(1000, 800);
    GlimImageObject *item = makeItem();
    item->setImage(solidPixmap(400, 300, Qt::red), QSizeF(-1, -1));
    item->setPos(30, 20);
    // Relative to the centre (30, 20) the mouse is below and to the right, which snaps the angle
    // to 90 degrees.
    dragHandle(scene_, handleNear(scene_, topRightOf(*item)), {QPointF(130, 70)},
               Qt::ShiftModifier);
    ASSERT_EQ(item->angle(), 90);

    item->setImage(solidPixmap(800, 300, Qt::blue), QSizeF(-1, -1));
    // For 800 x 300 the fit gives 900 / 800 = 1.125 against 720 / 300 = 2.4, so the smaller 1.125
    // is taken.
    EXPECT_NEAR(item->scaleX(), 1.125, kTolerance);
    EXPECT_NEAR(item->scaleY(), 1.125, kTolerance);
    EXPECT_EQ(item->pos(), QPointF(30, 20));
    EXPECT_EQ(item->angle(), 90);
    // Turned by 90 degrees, the displayed width of 900 runs down the screen.
    EXPECT_NEAR(item->sceneBoundingRect().height(), 900, kTolerance);
    EXPECT_NEAR(item->sceneBoundingRect().width(), 300 * 1.125, kTolerance);
    expectNear(handleNear(scene_, bottomRightOf(*item))->pos(), bottomRightOf(*item));
}

TEST_F(GlimImageObjectTest, ScaleStepIsCappedAtTheMaximumSize)
{
    GlimImageObject *item = itemAtScaleOne(1000, 500);
    item->maximumSize = QSizeF(3000, 2400);
    // A factor of 4 would make the width 4000, above the 3000 cap, so it stops at 3, and the kept
    // aspect pulls the vertical factor down with it.
    item->scaleBy(Qt::KeepAspectRatio, 4, 4);
    EXPECT_NEAR(item->scaleX(), 3, kTolerance);
    EXPECT_NEAR(item->scaleY(), 3, kTolerance);
    // Without the kept aspect each direction has its own cap (2400 / 500 = 4.8 is not reached).
    GlimImageObject *free = itemAtScaleOne(1000, 500);
    free->maximumSize = QSizeF(3000, 2400);
    // Horizontally the cap gives 3 again; vertically 4 x 500 = 2000 stays below 2400, so 4 is
    // kept.
    free->scaleBy(Qt::IgnoreAspectRatio, 4, 4);
    EXPECT_NEAR(free->scaleX(), 3, kTolerance);
    EXPECT_NEAR(free->scaleY(), 4, kTolerance);
}

TEST_F(GlimImageObjectTest, ScaleHandleOnTheCentreLineIsRefusedAndBeyondItMirrors)
{
    GlimImageObject *item = itemAtScaleOne(400, 300);
    Handle *scale = handleNear(scene_, bottomRightOf(*item));
    expectNear(scale->pos(), QPointF(200, 150));

    // On the centre line the factor would be 0.
    dragHandle(scene_, scale, {QPointF(0, 120)});
    EXPECT_EQ(item->scaleX(), 1);
    EXPECT_EQ(item->scaleY(), 1);

    // Half way: both factors follow the smaller ratio (the aspect is kept).
    dragHandle(scene_, scale, {QPointF(99.5, 100)});
    EXPECT_NEAR(item->scaleX(), 0.5, kTolerance);
    EXPECT_NEAR(item->scaleY(), 0.5, kTolerance);
    // After scaling, the handle is placed back on the displayed corner.
    expectNear(scale->pos(), bottomRightOf(*item));

    // Beyond the centre the picture is mirrored.
    dragHandle(scene_, scale, {QPointF(-99.5, -74.5)});
    EXPECT_NEAR(item->scaleX(), -0.5, kTolerance);
    EXPECT_NEAR(item->scaleY(), -0.5, kTolerance);
}

TEST_F(GlimImageObjectTest, ScaleHandleWithShiftScalesEachDirectionOnItsOwn)
{
    GlimImageObject *item = itemAtScaleOne(401, 301);
    // With Shift the horizontal and vertical ratios are no longer tied, one doubling and the other
    // halving.
    dragHandle(scene_, handleNear(scene_, bottomRightOf(*item)), {QPointF(399, 74.75)},
               Qt::ShiftModifier);
    EXPECT_NEAR(item->scaleX(), 2, kTolerance);
    EXPECT_NEAR(item->scaleY(), 0.5, kTolerance);
}

struct SnapCase
{
    const char *name;
    QPointF mouse; ///< relative to the picture centre
    qreal angle;
};
// Gives each parameterised case its readable name in the test output.
GLIM_CASE_NAME(SnapCase, name);

class RotateSnapTest : public GlimImageObjectTest, public ::testing::WithParamInterface<SnapCase>
{
};

TEST_P(RotateSnapTest, ShiftPutsTheTopRightCornerInTheMousesQuadrant)
{
    GlimImageObject *item = itemAtScaleOne(400, 300);
    item->setPos(20, -10);
    // Start from an odd angle: the snap does not depend on it.
    dragHandle(scene_, handleNear(scene_, topRightOf(*item)), {QPointF(260, 60)});
    // The first drag without Shift must leave an angle that is not a multiple of 90, so the later
    // snap is not satisfied trivially.
    ASSERT_NE(std::fmod(item->angle(), 90.0), 0.0);

    // The mouse is placed relative to the item's centre at (20, -10).
    dragHandle(scene_, handleNear(scene_, topRightOf(*item)), {QPointF(20, -10) + GetParam().mouse},
               Qt::ShiftModifier);
    EXPECT_EQ(item->angle(), GetParam().angle);
    expectNear(handleNear(scene_, topRightOf(*item))->pos(), topRightOf(*item));
}

// Each quadrant around the centre maps to one right angle that puts the top-right corner there.
INSTANTIATE_TEST_SUITE_P(Quadrants, RotateSnapTest,
                         ::testing::Values(SnapCase {"mouse above right", QPointF(100, -50), 0},
                                           SnapCase {"mouse below right", QPointF(100, 50), 90},
                                           SnapCase {"mouse below left", QPointF(-100, 50), 180},
                                           SnapCase {"mouse above left", QPointF(-100, -50), -90}));

TEST_F(GlimImageObjectTest, RotateHandleKeepsTheTopRightCornerOnTheMouseAllTheWayRound)
{
    GlimImageObject *item = itemAtScaleOne(400, 400);
    Handle *rotate = handleNear(scene_, topRightOf(*item));
    // Around the centre in steps of 30 degrees, one and a half turns, clockwise on the screen.
    QList<QPointF> path;
    // Steps 1 to 18 give directions from -15 to 495 degrees.
    for (int step = 1; step <= 18; ++step) {
        const double radians = (-45.0 + 30.0 * step) * M_PI / 180.0;
        path.append(QPointF(300 * std::cos(radians), 300 * std::sin(radians)));
    }
    for (const QPointF &mouse : path) {
        dragHandle(scene_, rotate, {mouse});
        const QPointF corner = topRightOf(*item);
        // Each direction in the path is an odd multiple of 15 degrees, never exactly 180, so both
        // atan2 results fall on the same side of the cut.
        ASSERT_NEAR(std::atan2(corner.y(), corner.x()), std::atan2(mouse.y(), mouse.x()), 1e-9)
            << "mouse at " << mouse.x() << ", " << mouse.y();
        expectNear(rotate->pos(), corner);
    }
    // The corner started at atan2(-200, 199) and ends at 135 degrees, half a turn on.
    const double cornerStart = std::atan2(-200.0, 199.0) * 180.0 / M_PI;
    // The last direction, 495 degrees, equals 135 degrees; std::remainder ignores whole turns in
    // case the angle keeps growing past 360.
    EXPECT_NEAR(std::remainder(item->angle() - (135.0 - cornerStart), 360.0), 0, 1e-6);
}

TEST_F(GlimImageObjectTest, DragHandlePutsTheTopLeftCornerOnTheMouse)
{
    GlimImageObject *item = itemAtScaleOne(400, 300);
    // The top-left corner starts at (-200, -150), so moving it to (-150, -100) shifts the item by
    // (50, 50).
    dragHandle(scene_, handleNear(scene_, topLeftOf(*item)), {QPointF(-150, -100)});
    expectNear(topLeftOf(*item), QPointF(-150, -100));
    expectNear(item->pos(), QPointF(50, 50));
    expectNear(handleNear(scene_, QPointF(-150, -100))->pos(), QPointF(-150, -100));
}

TEST_F(GlimImageObjectTest, CentreIsClampedIntoTheBoundsAndHandlesMoveByTheClampedAmount)
{
    GlimImageObject *item = itemAtScaleOne(400, 300);
    // The position bounds limit where the picture centre may go.
    item->positionBounds = QRectF(-100, -100, 200, 200);
    const QPointF dragBefore = handleNear(scene_, topLeftOf(*item))->pos();
    // After a move the rotate handle sits on the integer rectangle's corner (right = 399).
    const QPointF rotateBefore = topRightOf(*item);

    // The centre is (-1, -1) (truncated means of 0 .. 399 and 0 .. 299, minus the offset); moved
    // by (500, 30) it would reach (499, 29), and stops at x = 100.
    item->setPos(500, 30);
    // Only x goes past the bounds; y is kept as asked.
    EXPECT_EQ(item->pos(), QPointF(100, 29));
    // The handles move by the change actually applied, (100, 29), not by the requested (500, 30).
    const QPointF delta(100, 29);
    expectNear(handleNear(scene_, dragBefore + delta)->pos(), dragBefore + delta);
    expectNear(handleNear(scene_, rotateBefore + delta)->pos(), rotateBefore + delta);

    // Inside the bounds a move is not changed.
    item->setPos(-20, 40);
    EXPECT_EQ(item->pos(), QPointF(-20, 40));
}

TEST_F(GlimImageObjectTest, BurstOfChangesSettlesIntoOneCallTwentyMillisecondsAfterTheLast)
{
    GlimImageObject *item = itemAtScaleOne(100, 100);
    QSignalSpy settled(&settled_, &QAction::triggered);
    // Waiting first lets the settle call caused by creating the item fire, so only the burst below
    // is counted.
    QTest::qWait(60);
    settled.clear();
    for (int step = 1; step <= 5; ++step)
        item->setPos(step, 0);
    item->scaleBy(Qt::KeepAspectRatio, 2, 2);
    item->updateTransform();
    // 150 ms is well past the 20 ms delay after the last change, so a second call would have had
    // time to come.
    QTest::qWait(150);
    EXPECT_EQ(settled.count(), 1);
}

TEST_F(GlimImageObjectTest, MoveOutsideASceneLeavesHandlesAndTimer)
{
    GlimImageObject *item = itemAtScaleOne(100, 100);
    QSignalSpy settled(&settled_, &QAction::triggered);
    QTest::qWait(60);
    settled.clear();
    const QPointF before = handleNear(scene_, topLeftOf(*item))->pos();

    // Once removed, the item still takes its new position, but its handles stay where they were
    // and no settle call comes.
    scene_.removeItem(item);
    item->setPos(300, 300);
    item->scaleBy(Qt::KeepAspectRatio, 2, 2);
    item->updateTransform();
    QTest::qWait(60);
    EXPECT_EQ(item->pos(), QPointF(300, 300));
    EXPECT_EQ(handleNear(scene_, before)->pos(), before);
    EXPECT_EQ(settled.count(), 0);
    // removeItem hands ownership back to the caller.
    delete item; // the scene no longer owns it
}

TEST_F(GlimImageObjectTest, HandlesFollowEditabilityAndVisibility)
{
    GlimImageObject *item = itemAtScaleOne(100, 100);
    Handle *drag = handleNear(scene_, topLeftOf(*item));
    EXPECT_TRUE(drag->isVisible());
    // Not editable also clears the movable flag, so the item cannot be dragged either.
    item->setEditable(false);
    EXPECT_FALSE(drag->isVisible());
    EXPECT_FALSE(item->flags() & QGraphicsItem::ItemIsMovable);
    item->setEditable(true);
    EXPECT_TRUE(drag->isVisible());
    item->setShown(false);
    EXPECT_FALSE(drag->isVisible());
    item->setShown(true);
    EXPECT_TRUE(drag->isVisible());
    // An empty picture hides the handles even though the item is editable and shown.
    item->setImage(QPixmap(), QSizeF(-1, -1));
    EXPECT_FALSE(drag->isVisible());
}

TEST_F(GlimImageObjectTest, HandlesStayAsTheyWereWhenTheScenePolishesItsNewItems)
{
    GlimImageObject *shown = itemAtScaleOne(100, 100);
    GlimImageObject *empty = makeItem();
    // The scene tells newly added items that they become visible once it polishes them, in the
    // event loop or before it first renders.
    QImage target(400, 300, QImage::Format_ARGB32);
    QPainter painter(&target);
    // Rendering makes the scene polish its new items before the event loop runs.
    scene_.render(&painter);
    painter.end();
    QTest::qWait(10);
    // After polishing, handles of an item with a picture are visible and those of an empty item
    // are hidden.
    EXPECT_TRUE(handleNear(scene_, topLeftOf(*shown))->isVisible());
    empty->setPos(500, 500);
    EXPECT_FALSE(handleNear(scene_, QPointF(500, 500))->isVisible());
}

TEST_F(GlimImageObjectTest, HandleScaleKeepsTheirScreenSize)
{
    GlimImageObject *item = itemAtScaleOne(100, 100);
    // At a handle scale of 0.5 the 32-pixel handle covers 16 scene units.
    item->setHandleScale(0.5);
    Handle *drag = handleNear(scene_, topLeftOf(*item));
    EXPECT_NEAR(drag->sceneBoundingRect().width(), 16, kTolerance);
    // It still shrinks around its own position, not around a corner.
    expectNear(drag->sceneBoundingRect().center(), drag->pos());
}

TEST_F(GlimImageObjectTest, DeletedHandlesAreSkippedAndTheSceneCanGoFirst)
{
    GlimImageObject *item = itemAtScaleOne(100, 100);
    // Every later call must skip the missing handles; the test passes when nothing crashes.
    item->deleteHandles();
    EXPECT_EQ(handleNear(scene_, QPointF(0, 0)), nullptr);
    item->setPos(10, 10);
    item->setEditable(true);
    item->setImage(solidPixmap(50, 50, Qt::green), QSizeF(-1, -1));
    // A second item keeps its handles; the scene deletes items and handles in its own order.
    itemAtScaleOne(30, 30);
}

TEST_F(GlimImageObjectTest, RendersTheTurnedItemAloneInItsBoundingBox)
{
    GlimImageObject *item = itemAtScaleOne(100, 50);
    dragHandle(scene_, handleNear(scene_, topRightOf(*item)), {QPointF(-100, 100)},
               Qt::ShiftModifier);
    ASSERT_EQ(item->angle(), 180);
    // A picture with an explicit display size resets the angle to 0.
    item->setImage(solidPixmap(100, 50, Qt::red), QSizeF(200, 100));
    ASSERT_EQ(item->angle(), 0);
    dragHandle(scene_, handleNear(scene_, topRightOf(*item)), {QPointF(100, 100)},
               Qt::ShiftModifier);
    ASSERT_EQ(item->angle(), 90);

    const QImage image = GlimImageObject::renderItemToImage(item, QPainter::SmoothPixmapTransform);
    // The 200 x 100 display turned by 90 degrees fills a 100 x 200 bounding box.
    EXPECT_EQ(image.size(), QSize(100, 200));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    // The centre pixel comes from the picture, so nothing else in the scene is drawn.
    EXPECT_EQ(image.pixel(50, 100), qRgb(255, 0, 0));

    GlimImageObject *empty = makeItem();
    // An item without a picture gives a null image.
    EXPECT_TRUE(GlimImageObject::renderItemToImage(empty, QPainter::RenderHints()).isNull());
}

TEST(HandlePictureTest, EachKindIsItsOwnThirtyTwoPixelPictureWithTransparentCorners)
{
    // Each picture is compared against the other two below, so none of the kinds reuses another
    // kind's picture.
    const QImage scale = Handle::picture(Handle::Kind::Scale).toImage();
    const QImage rotate = Handle::picture(Handle::Kind::Rotate).toImage();
    const QImage drag = Handle::picture(Handle::Kind::Drag).toImage();
    for (const QImage &picture : {scale, rotate, drag}) {
        EXPECT_EQ(picture.size(), QSize(32, 32));
        // Corners are fully transparent and the centre nearly opaque.
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
        EXPECT_GT(qAlpha(picture.pixel(16, 16)), 200);
    }
    EXPECT_NE(scale, rotate);
    EXPECT_NE(rotate, drag);
    EXPECT_NE(scale, drag);
}

} // namespace
