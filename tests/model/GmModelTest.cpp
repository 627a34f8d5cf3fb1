/*
 * Exercises the GmModel singleton directly, without engine sessions: resolution choice, coordinate
 * conversion, the dirty and output signals, blend revert, the zoom rectangle, untouched detection,
 * status image announcement and stroke registration. Helpers such as InstalledImage, DirtyRecorder
 * and StatusBytes stand up the images and record repaints. The instance outlives each test, so
 * every test undoes what it changes: it resets the divisor with chooseResolution(0), clears the
 * zoom rectangle and removes the status image.
 */
#include "model/GmModel.h"
#include "model/GmBrushing.h"
#include "model/GmStatusArray.h"
#include "model/Rectangle.h"
#include "tests/model/ModelFixtures.h"
#include "testsupport/ShellServicesStub.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <vector>

// The rows agree with choosing the smallest divisor among 1, 2, 4 and 8 whose integer quotient
// stays within 4000000, capped at 8. 16000003 / 4 = 4000000 stays at 4, while 16000004 / 4 =
// 4000001 needs 8, and 8000002 / 2 = 4000001 skips to 4.
TEST(GmModelTest, ResolutionIsTheSmallestDivisorUpToEight)
{
    const std::vector<std::pair<unsigned, int>> table
        = {{0, 1},        {4000000, 1},  {4002000, 2},  {8000000, 2}, {8000002, 4},
           {12000000, 4}, {16000003, 4}, {16000004, 8}, {48000000, 8}};
    GmModel &model = GmModel::instance();
    for (const auto &[pixels, divisor] : table) {
        SCOPED_TRACE(pixels);
        const int before = model.workingResolution();
        QSignalSpy changed(&model, &GmModel::resolutionChanged);
        model.chooseResolution(pixels);
        EXPECT_EQ(model.workingResolution(), divisor);
        ASSERT_EQ(changed.count(), 1) << "emitted even when unchanged";
        // The first argument is the divisor before this call, the second the new one.
        EXPECT_EQ(changed[0][0].toInt(), before);
        EXPECT_EQ(changed[0][1].toInt(), divisor);
    }
    model.chooseResolution(0);
}

// At divisor 2, imageToWorkspace halves both position and size, and workspaceToImage doubles them
// back. Returning to divisor 0 restores the identity.
TEST(GmModelTest, ConversionsFollowTheWorkingResolution)
{
    GmModel &model = GmModel::instance();
    EXPECT_EQ(model.imageToWorkspace(ImageRectF(10, 10, 5, 5)), ImageRectF(10, 10, 5, 5));
    model.chooseResolution(4002000);
    EXPECT_EQ(model.imageToWorkspace(ImageRectF(10, 10, 5, 5)), ImageRectF(5, 5, 2.5, 2.5));
    EXPECT_EQ(model.workspaceToImage(ImageRectF(5, 5, 2.5, 2.5)), ImageRectF(10, 10, 5, 5));
    model.chooseResolution(0);
}

// The first recorder lives only in the inner block, so its empty list shows that no source image
// means no repaint. The second records the full 600 x 400 rectangle as DirtyExact.
TEST(GmModelTest, DirtyImageRepaintsTheWholeSourceImageOnlyWhenThereIsOne)
{
    ShellServicesStub shell;
    {
        DirtyRecorder dirty;
        GmModel::instance().signalDirtyImageSlot();
        EXPECT_TRUE(dirty.rects.isEmpty());
    }
    InstalledImage image(600, 400);
    DirtyRecorder dirty;
    GmModel::instance().signalDirtyImageSlot();
    ASSERT_EQ(dirty.rects.size(), 1);
    EXPECT_EQ(dirty.rects[0].first, ImageRectF(0, 0, 600, 400));
    EXPECT_EQ(dirty.rects[0].second, GmModel::DirtyExact);
}

// Without installed images, the slot announces nothing. With a blend copy installed, it marks the
// blend pixmap stale, repaints the full 30 x 20 area and emits once.
TEST(GmModelTest, DirtyOutputImageMarksTheBlendImageStaleAndAnnouncesIt)
{
    ShellServicesStub shell;
    GmModel &model = GmModel::instance();
    QSignalSpy output(&model, &GmModel::outputImageChanged);
    model.signalDirtyOutputImageSlot();
    EXPECT_EQ(output.count(), 0);

    InstalledImage image(30, 20);
    CvSourceImage blend(*image.source);
    model.installImages(image.source.get(), &blend);
    DirtyRecorder dirty;
    model.signalDirtyOutputImageSlot();
    EXPECT_TRUE(blend.isPixmapStale());
    ASSERT_EQ(dirty.rects.size(), 1);
    EXPECT_EQ(dirty.rects[0].first, ImageRectF(0, 0, 30, 20));
    EXPECT_EQ(output.count(), 1);
}

// Zeroes stride times height bytes of the blend's engine buffer. Reverting copies the source's
// white back and emits once, leaving the source bytes as they were.
TEST(GmModelTest, RevertBlendImageRestoresTheSourcePixels)
{
    ShellServicesStub shell;
    InstalledImage image(8, 6);
    CvSourceImage blend(*image.source);
    GmModel &model = GmModel::instance();
    model.installImages(image.source.get(), &blend);
    const NyImage target = blend.engineImage();
    std::fill_n(static_cast<unsigned char *>(target.pixels), target.stride * target.height, 0);
    QSignalSpy output(&model, &GmModel::outputImageChanged);
    model.revertBlendImage();
    EXPECT_EQ(output.count(), 1);
    EXPECT_EQ(blend.image().pixel(3, 3), qRgba(255, 255, 255, 255));
    EXPECT_EQ(image.pixels[0], 0xFF) << "the source is untouched";
}

// Clearing repaints only a rectangle with area. The zero-width one from (10, 10) to (10, 40) is
// dropped silently. Replacing a 20 x 40 rectangle repaints its outline once and anchors a new
// empty rectangle at the new point.
TEST(GmModelTest, ZoomRectangleRepaintsOnlyWhenItHasAnArea)
{
    ShellServicesStub shell;
    InstalledImage image(200, 100);
    GmModel &model = GmModel::instance();
    DirtyRecorder dirty;
    model.clearZoomRect();
    EXPECT_TRUE(dirty.rects.isEmpty()) << "no rectangle: nothing";

    model.setZoomRect(ImagePointF(10, 10));
    model.zoomRect()->dragCornerTo(ImagePointF(10, 40)); // no width
    dirty.rects.clear();
    model.clearZoomRect();
    EXPECT_TRUE(dirty.rects.isEmpty());
    EXPECT_EQ(model.zoomRect(), nullptr);

    model.setZoomRect(ImagePointF(10, 10));
    model.zoomRect()->dragCornerTo(ImagePointF(30, 50));
    dirty.rects.clear();
    model.setZoomRect(ImagePointF(5, 5));
    ASSERT_EQ(dirty.rects.size(), 1);
    EXPECT_EQ(dirty.rects[0].first, ImageRectF(10, 10, 20, 40));
    EXPECT_EQ(dirty.rects[0].second, GmModel::DirtyOutline);
    // A fresh rectangle anchored at the new point, not the old one moved.
    ASSERT_NE(model.zoomRect(), nullptr);
    EXPECT_EQ(model.zoomRect()->boundingRect(), ImageRectF(5, 5, 0, 0));
    model.zoomRect()->dragCornerTo(ImagePointF(8, 9));
    EXPECT_EQ(model.zoomRect()->boundingRect(), ImageRectF(5, 5, 3, 4));
    model.clearZoomRect();
}

// refresh() recomputes the statuses present. Only delete or blend, with or without the protected
// flag, makes the image touched; unassigned and keep do not. Removing the status image makes it
// untouched again.
TEST(GmModelTest, UntouchedUntilDeleteOrBlendIsReported)
{
    ShellServicesStub shell;
    GmModel &model = GmModel::instance();
    struct Case
    {
        NyPixelStatus extra;
        bool untouched;
    };
    for (const Case &c :
         {Case {NyStatusUnassigned, true}, Case {NyStatusKeep, true}, Case {NyStatusDelete, false},
          Case {NyStatusBlend, false}, Case {NyStatusDelete | NyStatusProtected, false}}) {
        SCOPED_TRACE(int(c.extra));
        StatusBytes status(7, 5, NyStatusKeep);
        status.set(6, 4, c.extra);
        model.setStatusImage(&status.record);
        model.statusArray()->refresh();
        EXPECT_EQ(model.isUntouched(), c.untouched);
        model.setStatusImage(nullptr);
    }
    EXPECT_TRUE(model.isUntouched());
}

// Each setStatusImage call emits once: first with the address of the status array's image, then
// with null.
TEST(GmModelTest, SetStatusImageAnnouncesTheDisplaysIndexedImage)
{
    ShellServicesStub shell;
    GmModel &model = GmModel::instance();
    QSignalSpy changed(&model, &GmModel::statusImageChanged);
    StatusBytes status(5, 3, NyStatusKeep);
    model.setStatusImage(&status.record);
    model.setStatusImage(nullptr);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].value<const QImage *>(), &model.statusArray()->statusImage());
    EXPECT_EQ(changed[1][0].value<const QImage *>(), nullptr);
}

// Constructing a GmBrushing adds it to the model's stroke list in creation order, and destroying
// it removes it.
TEST(GmModelTest, StrokesJoinTheModelWhileTheyExist)
{
    ShellServicesStub shell;
    InstalledImage image(50, 40);
    GmModel &model = GmModel::instance();
    auto *first = new GmBrushing(Qt::red);
    auto *second = new GmBrushing(Qt::blue);
    EXPECT_EQ(model.strokes(), (QList<GmBrushing *> {first, second}));
    delete first;
    EXPECT_EQ(model.strokes(), QList<GmBrushing *> {second});
    delete second;
    EXPECT_TRUE(model.strokes().isEmpty());
}
