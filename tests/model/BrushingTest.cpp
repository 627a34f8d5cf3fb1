/*
 * Tests the stroke model that paints brush dabs into a Brushing bitmap at the model's working
 * resolution and reports the image area to repaint through GmModel's dirty signal. GmBrushing owns
 * the Brushing for one stroke. Rectangle reports its clipped drag area through the same signal,
 * and SegmentList turns engine outlines into scaled polylines. Each test installs an image before
 * making a stroke, because the bitmap size and resolution come from that image. The brush size is
 * read from the fixture's FakeBrushSettings when a stroke paints, and DirtyRecorder collects
 * (rect, hint) pairs.
 */
#include "model/Brushing.h"
#include "model/GmBrushing.h"
#include "model/GmModel.h"
#include "model/PixelState.h"
#include "model/Rectangle.h"
#include "model/SegmentList.h"
#include "tests/model/ModelFixtures.h"
#include "testsupport/ShellServicesStub.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// The smallest rectangle holding every painted bitmap pixel; empty when none is.
QRect paintedArea(const QBitmap &bitmap)
{
    // Converting to Indexed8 gives each pixel a colour-table index, and index 1 is taken as
    // painted.
    const QImage image = bitmap.toImage().convertToFormat(QImage::Format_Indexed8);
    // Starts as a null rect, and uniting a null rect with a pixel gives that pixel. With no
    // painted pixel the result stays null, so isEmpty() holds.
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelIndex(x, y) == 1)
                area |= QRect(x, y, 1, 1);
    return area;
}

bool painted(const QBitmap &bitmap, int x, int y)
{
    return bitmap.toImage().convertToFormat(QImage::Format_Indexed8).pixelIndex(x, y) == 1;
}

class BrushingTest : public ::testing::Test
{
protected:
    // Both live for the whole test. brush.sizeValue must be set before the stroke paints.
    ShellServicesStub shell;
    FakeBrushSettings brush;
};

} // namespace

// At resolution 2 a dab at image (100, 60) of size 10 dirties image (90, 50, 20, 20), which is the
// working rect (45, 25, 10, 10) scaled by 2. The working centre is 100/2 − 0.5 and 60/2 − 0.5,
// where −0.5 is the draw offset for an even size.
TEST_F(BrushingTest, ADabAtResolutionTwoIsCentredHalfAPixelUpAndLeft)
{
    InstalledImage image(400, 200, 4002000);
    ASSERT_EQ(GmModel::instance().workingResolution(), 2);
    brush.sizeValue = 10;
    GmBrushing stroke(Qt::red);
    Brushing &b = stroke.brushing();
    // The bitmap is the image size divided by the resolution: 400/2 by 200/2.
    EXPECT_EQ(b.size(), QSize(200, 100));
    DirtyRecorder dirty;
    b.beginStroke(ImagePointF(100, 60));
    ASSERT_EQ(dirty.rects.size(), 1);
    EXPECT_EQ(dirty.rects[0].first, ImageRectF(90, 50, 20, 20));
    // Dabs repaint with DirtyExact, while rectangle drags use DirtyOutline.
    EXPECT_EQ(dirty.rects[0].second, GmModel::DirtyExact);
    // Drawn at working point (49.5, 29.5), which aliased painting puts on the pixels of the dab
    // rectangle (45, 25, 10, 10) (the rasteriser may leave out the last row of the disc).
    const QRect area = paintedArea(b);
    // The bounds are loose on the far sides only, because the disc may lose its last row or
    // column.
    EXPECT_TRUE(QRect(45, 25, 10, 10).contains(area));
    EXPECT_EQ(area.topLeft(), QPoint(45, 25));
    EXPECT_GE(area.width(), 9);
    EXPECT_GE(area.height(), 9);
}

// drawOffset() reads the current brush size, so changing sizeValue changes the result without a
// new stroke: zero for size 1 and −0.5 for size 2.
TEST_F(BrushingTest, SizeOneDrawsThroughThePointItself)
{
    InstalledImage image(40, 30);
    brush.sizeValue = 1;
    EXPECT_EQ(Brushing::drawOffset(), QPointF(0, 0));
    GmBrushing stroke(Qt::red);
    stroke.brushing().beginStroke(ImagePointF(10, 10));
    // With zero offset, a size 1 dab lands on the pixel under the point.
    EXPECT_EQ(paintedArea(stroke.brushing()), QRect(10, 10, 1, 1));
    brush.sizeValue = 2;
    EXPECT_EQ(Brushing::drawOffset(), QPointF(-0.5, -0.5));
}

TEST_F(BrushingTest, DabsAreClippedToTheBitmap)
{
    InstalledImage image(40, 30);
    brush.sizeValue = 10;
    GmBrushing stroke(Qt::red);
    // The full dab rect at the origin would be (−5, −5, 10, 10). Clipping keeps only the quarter
    // inside the bitmap.
    EXPECT_EQ(stroke.brushing().dabRect(QPointF(0, 0)), QRectF(0, 0, 5, 5));
    EXPECT_TRUE(stroke.brushing().dabRect(QPointF(-20, -20)).isEmpty());
    DirtyRecorder dirty;
    // A dab rect at (−25, −25, 10, 10) lies wholly outside, so the stroke neither paints nor
    // signals.
    stroke.brushing().beginStroke(ImagePointF(-20, -20));
    EXPECT_TRUE(dirty.rects.isEmpty()) << "a dab wholly outside repaints nothing";
    EXPECT_TRUE(paintedArea(stroke.brushing()).isEmpty());
}

// markDirty only moves a pending end point and repaints. continueStroke then paints the straight
// segment from the last painted point.
TEST_F(BrushingTest, ShiftDragRepaintsWithoutPaintingUntilTheRelease)
{
    InstalledImage image(100, 50);
    brush.sizeValue = 4;
    GmBrushing stroke(Qt::red);
    Brushing &b = stroke.brushing();
    b.beginStroke(ImagePointF(10, 10));
    const QRect afterDab = paintedArea(b);
    // Made after the first dab so that dab's repaint is not counted.
    DirtyRecorder dirty;
    b.markDirty(ImagePointF(60, 10));
    b.markDirty(ImagePointF(70, 10));
    ASSERT_EQ(dirty.rects.size(), 2);
    // Segment (10,10)–(60,10) united with (10,10)–(70,10) and widened by half the size 4 gives x
    // 8..72 and y 8..12.
    EXPECT_EQ(dirty.rects[1].first, ImageRectF(8, 8, 64, 4)) << "old and new segment";
    EXPECT_EQ(paintedArea(b), afterDab);
    EXPECT_EQ(b.pendingPoint(), QPointF(70, 10));

    dirty.rects.clear();
    b.continueStroke(ImagePointF(70, 10));
    ASSERT_EQ(dirty.rects.size(), 1);
    EXPECT_EQ(dirty.rects[0].first, ImageRectF(8, 8, 64, 4));
    EXPECT_TRUE(painted(b, 40, 9)) << "the straight line from the last painted point";
    // The bounding rect grows to cover the painted line, widened by 2 on each side.
    EXPECT_EQ(b.boundingReducedRect(), QRectF(8, 8, 64, 4));
    EXPECT_EQ(b.lastPoint(), b.pendingPoint());
}

// Each repaint covers the old and the new pending segment, both starting at (10, 10). For "turns",
// x spans 8..62 and y spans 8..42, giving (8, 8, 54, 34). For "shortens", the old end at 70 still
// sets the right edge.
TEST_F(BrushingTest, AShiftDragThatShortensOrTurnsRepaintsTheOldPendingSegmentToo)
{
    InstalledImage image(100, 50);
    brush.sizeValue = 4;
    struct Case
    {
        const char *name;
        ImagePointF first;
        ImagePointF second;
        ImageRectF repainted;
    };
    const Case cases[] = {
        {"lengthens", {60, 10}, {70, 10}, {8, 8, 64, 4}},
        {"shortens", {70, 10}, {30, 10}, {8, 8, 64, 4}},
        {"turns", {60, 10}, {10, 40}, {8, 8, 54, 34}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GmBrushing stroke(Qt::red);
        Brushing &b = stroke.brushing();
        b.beginStroke(ImagePointF(10, 10));
        b.markDirty(c.first);
        // Created after the first markDirty so only the second repaint is recorded.
        DirtyRecorder dirty;
        b.markDirty(c.second);
        ASSERT_EQ(dirty.rects.size(), 1);
        EXPECT_EQ(dirty.rects[0].first, c.repainted);
    }
}

// The raster is the bounding rect grown by one pixel on each side. It is kept inside the image, so
// the edge case starts at (0, 0) rather than one pixel outside.
TEST_F(BrushingTest, RasterCoversThePaintedAreaPlusOnePixel)
{
    InstalledImage image(40, 30);
    struct Case
    {
        const char *name;
        int size;
        ImagePointF dab;
        QRectF bounds;
        QRect raster;
    };
    const std::vector<Case> cases = {
        {"inside", 10, {15, 15}, {10, 10, 10, 10}, {9, 9, 12, 12}},
        {"at the edge", 3, {2, 0.5}, {0.5, 0, 3, 2}, {0, 0, 5, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        brush.sizeValue = c.size;
        GmBrushing stroke(Qt::red);
        stroke.brushing().beginStroke(c.dab);
        ASSERT_EQ(stroke.brushing().boundingReducedRect(), c.bounds);
        // The brushing keeps ownership of the raster and caches it, so a second call returns the
        // same pointer.
        QImage *raster = stroke.brushing().maskImage(QPen(), QBrush());
        ASSERT_NE(raster, nullptr);
        EXPECT_EQ(QRect(raster->offset(), raster->size()), c.raster);
        EXPECT_EQ(raster->format(), QImage::Format_Indexed8);
        EXPECT_EQ(raster->colorCount(), PixelState::minimumColours);
        // Maps the dab centre from image pixels into raster coordinates by subtracting the
        // raster's offset.
        const QPoint centre = QPoint(int(c.dab.x), int(c.dab.y)) - raster->offset();
        EXPECT_EQ(raster->pixelIndex(centre), 1);
        // The bottom-right pixel lies in the added border, so it stays 0.
        EXPECT_EQ(raster->pixelIndex(raster->width() - 1, raster->height() - 1), 0);
        EXPECT_EQ(stroke.brushing().maskImage(QPen(), QBrush()), raster) << "built once";
    }
    // A stroke that never painted still yields a 1×1 raster at the origin holding 0.
    GmBrushing empty(Qt::red);
    QImage *raster = empty.brushing().maskImage(QPen(), QBrush());
    EXPECT_EQ(QRect(raster->offset(), raster->size()), QRect(0, 0, 1, 1));
    EXPECT_EQ(raster->pixelIndex(0, 0), 0);
}

TEST_F(BrushingTest, DestroyingAStrokeRepaintsItsAreaOnlyWhenItHasOne)
{
    InstalledImage image(40, 30);
    DirtyRecorder dirty;
    // A stroke that never painted has no area, so destroying it signals nothing.
    delete new GmBrushing(Qt::red);
    EXPECT_TRUE(dirty.rects.isEmpty());
    auto *stroke = new GmBrushing(Qt::red);
    stroke->brushing().beginStroke(ImagePointF(15, 15));
    // Drops the dab's own repaint so only the destructor's signal is counted.
    dirty.rects.clear();
    delete stroke;
    ASSERT_EQ(dirty.rects.size(), 1);
    EXPECT_EQ(dirty.rects[0].first, ImageRectF(10, 10, 10, 10));
}

TEST_F(BrushingTest, ClearEmptiesTheBitmapAndKeepsThePoints)
{
    InstalledImage image(40, 30);
    GmBrushing stroke(Qt::red);
    stroke.brushing().beginStroke(ImagePointF(15, 15));
    DirtyRecorder dirty;
    // clear() repaints once, empties the bitmap and resets the bounding rect to a zero rect.
    // lastPoint is left as it was.
    stroke.brushing().clear();
    EXPECT_EQ(dirty.rects.size(), 1);
    EXPECT_TRUE(paintedArea(stroke.brushing()).isEmpty());
    EXPECT_EQ(stroke.brushing().boundingReducedRect(), QRectF(0, 0, 0, 0));
    EXPECT_EQ(stroke.brushing().lastPoint(), QPointF(15, 15));
}

TEST_F(BrushingTest, DrawPaintsTheStrokeInItsColourAtImageScale)
{
    InstalledImage image(80, 60, 4002000); // resolution 2
    brush.sizeValue = 4;
    GmBrushing stroke(QColor(0, 0, 255));
    stroke.brushing().beginStroke(ImagePointF(40, 30));
    QImage canvas(80, 60, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setPen(QColor(0, 0, 0, 100));
    // The stroke's colour is drawn with the pen's alpha of 100, at image scale for resolution 2,
    // so image pixel (39, 29) lies inside the dab around (40, 30).
    stroke.brushing().draw(&painter, ImageRectF(0, 0, 80, 60), 2, 0);
    EXPECT_TRUE(painter.transform().isIdentity()) << "restored";
    painter.end();
    EXPECT_EQ(canvas.pixel(39, 29), qRgba(0, 0, 255, 100)) << "the pen's alpha";
    EXPECT_EQ(qAlpha(canvas.pixel(5, 5)), 0);

    QImage untouched(80, 60, QImage::Format_ARGB32);
    untouched.fill(Qt::transparent);
    QPainter other(&untouched);
    // Neither call may draw anything: one passes 0 for the third argument, and the other exposes
    // only (0, 0, 10, 10), which lies away from the dab.
    stroke.brushing().draw(&other, ImageRectF(0, 0, 80, 60), 0, 0);
    stroke.brushing().draw(&other, ImageRectF(0, 0, 10, 10), 2, 0); // exposes nothing painted
    other.end();
    QImage blank(80, 60, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    EXPECT_EQ(untouched, blank);
}

TEST_F(BrushingTest, RectangleDragsAreClippedToTheImage)
{
    InstalledImage image(200, 100);
    struct Case
    {
        const char *name;
        ImagePointF anchor;
        ImagePointF corner;
        ImageRectF rect;
    };
    // A drag with zero width or height gives the invalid rect (0, 0, −1, −1), unless the corner
    // returns onto an anchor inside the image, which gives a zero-size rect at the anchor. "Left
    // past the edge" spans x −50..10, clipped to 0..10.
    const std::vector<Case> cases = {
        {"left past the edge", {10, 10}, {-50, 5}, {0, 5, 10, 5}},
        {"straight down", {10, 10}, {10, 40}, {0, 0, -1, -1}},
        {"back onto the anchor", {10, 10}, {10, 10}, {10, 10, 0, 0}},
        {"onto an anchor outside", {-10, 10}, {-10, 10}, {0, 0, -1, -1}},
        {"only touching", {-50, 10}, {0, 40}, {0, 0, -1, -1}},
        {"inside", {20, 30}, {60, 10}, {20, 10, 40, 20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rectangle rectangle(c.anchor);
        rectangle.dragCornerTo(c.corner);
        EXPECT_EQ(rectangle.boundingRect(), c.rect);
    }
}

TEST_F(BrushingTest, RectangleRepaintsOldAndNewAreas)
{
    InstalledImage image(200, 100);
    Rectangle rectangle(ImagePointF(10, 10));
    DirtyRecorder dirty;
    rectangle.dragCornerTo(ImagePointF(30, 20));
    rectangle.dragCornerTo(ImagePointF(20, 40));
    // The empty result of this drag makes the third signal the old area (10, 10, 10, 30) alone.
    rectangle.dragCornerTo(ImagePointF(-5, 10)); // no height: empty, old area repainted
    ASSERT_EQ(dirty.rects.size(), 3);
    EXPECT_EQ(dirty.rects[0].first, ImageRectF(10, 10, 20, 10));
    // Each signal is the union of the previous and the new rect: (10,10,20,10) ∪ (10,10,10,30) =
    // (10,10,20,30).
    EXPECT_EQ(dirty.rects[1].first, ImageRectF(10, 10, 20, 30));
    EXPECT_EQ(dirty.rects[2].first, ImageRectF(10, 10, 10, 30));
    for (const auto &entry : dirty.rects)
        EXPECT_EQ(entry.second, GmModel::DirtyOutline);
}

TEST_F(BrushingTest, SegmentListScalesTheSessionsOutlines)
{
    InstalledImage image(100, 100, 4002000); // resolution 2
    float first[] = {1, 2, 5, 2, 5, 7};
    float second[] = {10, 10, 12, 11};
    // Each outline holds a point array of x, y pairs and a point count: three points and two
    // points here.
    NyOutline outlines[] = {{first, 3, 0}, {second, 2, 0}};
    NySession session {};
    session.outlines = outlines;
    session.outlineCount = 2;

    SegmentList list;
    EXPECT_EQ(list.bounds(), QRectF(0, 0, -1, -1));
    list.build(&session);
    ASSERT_EQ(list.segments().size(), 2);
    // Every coordinate is multiplied by the resolution 2, so (1, 2) becomes (2, 4). The list
    // bounds are the union of both segments' bounds.
    EXPECT_EQ(list.segments()[0].polyline, QPolygonF({{2, 4}, {10, 4}, {10, 14}}));
    EXPECT_EQ(list.segments()[0].bounds, QRectF(2, 4, 8, 10));
    EXPECT_EQ(list.segments()[1].bounds, QRectF(20, 20, 4, 2));
    EXPECT_EQ(list.bounds(), QRectF(2, 4, 22, 18));

    const SegmentList copy = list;
    // build(nullptr) leaves an empty list with the invalid bounds, and the earlier copy keeps its
    // segments.
    list.build(nullptr);
    EXPECT_TRUE(list.segments().isEmpty());
    EXPECT_EQ(list.bounds(), QRectF(0, 0, -1, -1));
    EXPECT_EQ(copy.segments().size(), 2);

    QImage canvas(40, 40, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setPen(Qt::black);
    copy.drawIntersecting(&painter, ImageRectF(24, 22, 5, 5)); // touches the second segment only
    painter.end();
    // (22, 21) lies on the second segment's line from (20, 20) to (24, 22), while (10, 4) lies on
    // the first segment, which must not be drawn.
    EXPECT_GT(qAlpha(canvas.pixel(22, 21)), 0);
    EXPECT_EQ(qAlpha(canvas.pixel(10, 4)), 0);
}
