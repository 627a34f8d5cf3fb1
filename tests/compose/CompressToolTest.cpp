/*
 * Tests the compress tool's options pane inside a test composition window. The pane's size label
 * is fed by finished final pictures through the document's finalImageDone slot, and it counts
 * "Calculating" dots while startedImageProcessing is pending. The pane's slider takes its value
 * only on release and goes back to zero when the image closes. The tool's name, shortcut, help
 * text, default target size and its enabling on the Final tab only are checked too. Each test gets
 * a new window holding the tool and, through DocumentTest, a new document; TearDown undoes the
 * locale change as well.
 */
#include "compose/CompressTool.h"

#include "compose/ComposeFixtures.h"
#include "compose/CompositionWindow.h"
#include "compose/GlimObject.h"
#include "compose/GlimWidget.h"
#include "workspace/ModelImage.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QtTest/QTest>

#include <memory>

namespace {

using namespace composefixtures;

/// Hands the document a completed final picture with `jpegBytes` bytes, the way the final-image
/// thread delivers its result.
void deliverFinalImage(GlimObject *document, const QImage &picture, qsizetype jpegBytes)
{
    // The slot is called by name with a direct connection, so the label is already updated when
    // this returns. Only the byte array's length matters, because the label reports the size of
    // the encoded picture.
    ASSERT_TRUE(QMetaObject::invokeMethod(document, "finalImageDone", Qt::DirectConnection,
                                          Q_ARG(QImage, picture),
                                          Q_ARG(QByteArray, QByteArray(jpegBytes, '\x7f'))));
}

class CompressToolTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        // No parent is given: the window owns the tool through addTool, which also runs its
        // enabled check.
        tool = window->addTool(
            std::make_unique<CompressTool>(nullptr, ToolOptions::instance(), window->glimWidget));
        QWidget *page = tool->optionsPage();
        ASSERT_NE(page, nullptr);
        // The test holds no pointers to the pane's widgets, so it finds the slider by type and the
        // size label by its tooltip; the asserts below stop the test if either is missing.
        slider = page->findChild<QSlider *>();
        for (QLabel *label : page->findChildren<QLabel *>())
            if (label->toolTip() == QStringLiteral("Actual file size of the generated image"))
                sizeLabel = label;
        ASSERT_NE(slider, nullptr);
        ASSERT_NE(sizeLabel, nullptr);
    }
    void TearDown() override
    {
        // One test switches to a United States locale for digit grouping, and this keeps that
        // locale from leaking into later tests.
        QLocale::setDefault(QLocale::c());
        // The window, and with it the tool, goes before DocumentTest deletes the document
        // instance.
        window.reset();
        DocumentTest::TearDown();
    }

    std::unique_ptr<CompositionWindow> window = std::make_unique<CompositionWindow>();
    CompressTool *tool = nullptr;
    QSlider *slider = nullptr;
    QLabel *sizeLabel = nullptr;
};

TEST_F(CompressToolTest, SizeIsShownInKilobytesRoundedUp)
{
    EXPECT_EQ(sizeLabel->text(), QStringLiteral("0 KB"));
    struct Case
    {
        qsizetype bytes;
        const char *shown;
    };
    // Sizes are rounded up to whole kilobytes: 81921 bytes is 80 KB plus one byte, so 81 KB; 2048
    // * 1024 + 1 gives 2049 KB, shown with a comma under the locale set next.
    const Case cases[] = {{0, "0 KB"},      {1, "1 KB"},      {1024, "1 KB"},
                          {81920, "80 KB"}, {81921, "81 KB"}, {2048 * 1024 + 1, "2,049 KB"}};
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const Case &c : cases) {
        deliverFinalImage(document(), solidImage(4, 4, Qt::red), c.bytes);
        EXPECT_EQ(sizeLabel->text(), QString::fromLatin1(c.shown)) << c.bytes;
    }
}

TEST_F(CompressToolTest, CalculatingCountsDotsEveryFourHundredMillisecondsUntilTheResult)
{
    // A known result comes first, so the label reads 5 KB (5000 bytes rounded up) before the
    // calculating starts.
    deliverFinalImage(document(), solidImage(4, 4, Qt::red), 5000);
    emit document()->startedImageProcessing();
    // Nothing changes before the first tick.
    EXPECT_EQ(sizeLabel->text(), QStringLiteral("5 KB"));

    QStringList shown;
    QElapsedTimer clock;
    clock.start();
    // Polls every 10 ms and records each distinct label text until eight are seen or ten seconds
    // pass.
    while (shown.size() < 8 && clock.elapsed() < 10000) {
        QTest::qWait(10);
        if (shown.isEmpty() || shown.last() != sizeLabel->text())
            shown << sizeLabel->text();
        // Fires once, after the third text ("Calculating."), well inside the first two seconds.
        if (shown.size() == 3 && clock.elapsed() < 2000) {
            // A new computation restarts the dots without restarting the timer.
            emit document()->startedImageProcessing();
        }
    }
    // Every text after "5 KB" is expected on a tick of its own, the restarted one included, so at
    // least seven intervals must pass; the 100 ms of slack covers timer jitter.
    EXPECT_GE(clock.elapsed(), 7 * CompressTool::calculatingIntervalMs - 100);
    EXPECT_EQ(shown,
              QStringList({"5 KB", "<big>Calculating</big>", "<big>Calculating.</big>",
                           "<big>Calculating</big>", "<big>Calculating.</big>",
                           "<big>Calculating..</big>", "<big>Calculating...</big>",
                           "<big>Calculating</big>"}));

    // A result ends the counting: the label shows the size and still shows it two intervals later.
    deliverFinalImage(document(), solidImage(4, 4, Qt::red), 3 * 1024);
    EXPECT_EQ(sizeLabel->text(), QStringLiteral("3 KB"));
    QTest::qWait(2 * CompressTool::calculatingIntervalMs);
    EXPECT_EQ(sizeLabel->text(), QStringLiteral("3 KB"));
}

TEST_F(CompressToolTest, SliderTakesItsValueOnReleaseAndGoesBackToZeroOnClose)
{
    // With tracking off, dragging emits valueChanged only when the slider is let go.
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 5);
    EXPECT_FALSE(slider->hasTracking());
    QSignalSpy taken(slider, &QSlider::valueChanged);
    slider->setSliderDown(true);
    slider->setSliderPosition(3);
    EXPECT_EQ(taken.count(), 0);
    slider->setSliderDown(false);
    ASSERT_EQ(taken.count(), 1);
    EXPECT_EQ(taken.at(0).at(0).toInt(), 3);

    emit window->glimWidget->imageClosed();
    EXPECT_EQ(slider->value(), 0);
}

TEST_F(CompressToolTest, PaneHoldsTheMaxFileSizeRowAndWorksOnTheFinalTabOnly)
{
    EXPECT_EQ(tool->toolName(), QStringLiteral("Improve Foreground Quality"));
    EXPECT_EQ(tool->toolAction()->shortcut(), QKeySequence(QStringLiteral("I")));
    EXPECT_TRUE(tool->toolAction()->whatsThis().startsWith(
        QStringLiteral("<p><b>Improve Foreground Quality</b></p>")));
    EXPECT_EQ(tool->optionsPage()->whatsThis(), tool->toolAction()->whatsThis());
    QSpinBox *maxFileSize = tool->optionsPage()->findChild<QSpinBox *>();
    ASSERT_NE(maxFileSize, nullptr);
    EXPECT_EQ(maxFileSize->value(), 80);

    ModelImage image;
    window->showTab(ImageView::Compose);
    EXPECT_FALSE(tool->toolAction()->isEnabled());
    ASSERT_TRUE(window->none->installSlot());
    window->showTab(ImageView::Final);
    EXPECT_TRUE(tool->toolAction()->isEnabled());
    EXPECT_EQ(tool->preferredViewTab(), ImageView::Final);
}

} // namespace
