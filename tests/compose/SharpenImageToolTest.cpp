/*
 * Tests the sharpen tool, which takes a cut-out from the cut-out object's generatedImageChanged
 * signal and answers with imageSharpened. At slider value 0 it passes the cut-out on unchanged; at
 * other values it sends what ProcessorSharpen gives with the slider value as amount, and shows a
 * busy label until that result arrives. The expected images come from running the same processor
 * directly through sharpened(). The tests also check that a newer request replaces an older one
 * and that closing the image resets the slider.
 */
#include "compose/SharpenImageTool.h"

#include "ComposeFixtures.h"
#include "EffectsFixtures.h"
#include "compose/CutOutObject.h"
#include "compose/processors/ProcessorSharpen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>

namespace {

using composefixtures::DocumentTest;
using composefixtures::waitUntil;

/// A cut-out with detail for the unsharp mask to work on.
QImage stripes()
{
    QImage image(120, 80, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x / 6) % 2 ? qRgba(220, 200, 180, 255) : qRgba(40, 60, 80, 255));
    return image;
}

QImage sharpened(const QImage &image, float amount)
{
    QImage result;
    tessel::ProcessorSharpen processor;
    processor.source = &image;
    processor.destination = &result;
    processor.amount = amount;
    // Runs the processor to completion: wait() returns only after run() has written into result,
    // so the pointers to the local images stay valid for the whole run.
    processor.start();
    processor.wait();
    return result;
}

class SharpenImageToolTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        view = std::make_unique<GlimWidget>();
        tool = std::make_unique<SharpenImageTool>(nullptr, nullptr, view.get());
        // The pane is expected to hold only one slider.
        slider = tool->optionsPage()->findChild<QSlider *>();
        for (QLabel *label : tool->optionsPage()->findChildren<QLabel *>())
            if (label->text() == "Sharpening image...")
                busy = label;
        ASSERT_NE(busy, nullptr);
    }

    void TearDown() override
    {
        tool.reset();
        view.reset();
        DocumentTest::TearDown();
    }

    /// Hands the tool a cut-out as the cut-out object does.
    void giveCutOut(const QImage &image)
    {
        emit view->cutOutObject()->generatedImageChanged(image);
    }

    std::unique_ptr<GlimWidget> view;
    std::unique_ptr<SharpenImageTool> tool;
    QSlider *slider = nullptr;
    QLabel *busy = nullptr;
};

TEST_F(SharpenImageToolTest, ValueZeroPassesTheCutOutOnUnchanged)
{
    QSignalSpy sharpenedSpy(tool.get(), &SharpenImageTool::imageSharpened);
    giveCutOut(stripes());
    // The pass-through is delivered from the event loop, so nothing has arrived yet just after the
    // emit.
    EXPECT_TRUE(sharpenedSpy.isEmpty()); // from the event loop
    ASSERT_TRUE(waitUntil([&] { return !sharpenedSpy.isEmpty(); }));
    EXPECT_EQ(sharpenedSpy.last().at(0).value<QImage>(), stripes());
    EXPECT_TRUE(busy->isHidden());
}

TEST_F(SharpenImageToolTest, ValueThreeSharpensWithTheLabelShownMeanwhile)
{
    giveCutOut(stripes());
    QSignalSpy sharpenedSpy(tool.get(), &SharpenImageTool::imageSharpened);
    ASSERT_TRUE(waitUntil([&] { return !sharpenedSpy.isEmpty(); }));
    // Drops the pass-through emission so that the next wait sees only the sharpened image.
    sharpenedSpy.clear();

    slider->setValue(3);
    EXPECT_FALSE(busy->isHidden());
    ASSERT_TRUE(waitUntil([&] { return !sharpenedSpy.isEmpty(); }));
    EXPECT_EQ(sharpenedSpy.last().at(0).value<QImage>(), sharpened(stripes(), 3));
    EXPECT_NE(sharpenedSpy.last().at(0).value<QImage>(), stripes());
    EXPECT_TRUE(busy->isHidden());
}

TEST_F(SharpenImageToolTest, ANewerRequestWinsAndNoStaleResultArrives)
{
    giveCutOut(stripes());
    QSignalSpy sharpenedSpy(tool.get(), &SharpenImageTool::imageSharpened);
    ASSERT_TRUE(waitUntil([&] { return !sharpenedSpy.isEmpty(); }));
    sharpenedSpy.clear();

    slider->setValue(3);
    // The second value comes before the first run can finish; after a further 100 ms there must
    // still be exactly one result, and it must be for amount 5.
    slider->setValue(5);
    ASSERT_TRUE(waitUntil([&] { return !sharpenedSpy.isEmpty(); }));
    QTest::qWait(100);
    ASSERT_EQ(sharpenedSpy.size(), 1);
    EXPECT_EQ(sharpenedSpy.last().at(0).value<QImage>(), sharpened(stripes(), 5));
}

TEST_F(SharpenImageToolTest, NewCutOutIsSharpenedAtTheCurrentValue)
{
    slider->setValue(2);
    QSignalSpy sharpenedSpy(tool.get(), &SharpenImageTool::imageSharpened);
    // Mirrored left to right so that it differs from the cut-out the tool last saw.
    const QImage other = stripes().mirrored(true, false);
    giveCutOut(other);
    ASSERT_TRUE(waitUntil([&] {
        return !sharpenedSpy.isEmpty() && !sharpenedSpy.last().at(0).value<QImage>().isNull();
    }));
    EXPECT_EQ(sharpenedSpy.last().at(0).value<QImage>(), sharpened(other, 2));
}

TEST_F(SharpenImageToolTest, ClosedImageResetsTheSliderAndPassesTheCutOutOn)
{
    giveCutOut(stripes());
    slider->setValue(3);
    QSignalSpy sharpenedSpy(tool.get(), &SharpenImageTool::imageSharpened);
    emit view->imageClosed();
    EXPECT_EQ(slider->value(), 0);
    // Unlike a new cut-out, closing the image passes the cut-out on at once, without going through
    // the event loop.
    ASSERT_FALSE(sharpenedSpy.isEmpty());
    EXPECT_EQ(sharpenedSpy.last().at(0).value<QImage>(), stripes());
    QTest::qWait(100); // the aborted sharpening delivers nothing
    EXPECT_EQ(sharpenedSpy.last().at(0).value<QImage>(), stripes());
}

} // namespace
