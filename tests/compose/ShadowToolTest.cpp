/*
 * Drives the shadow tool through its options pane and checks what it sends out: a cut-out is
 * handed in through the cut-out object's signals, the pane's controls are changed, and the test
 * reads the shadowUpdated pixmap and offset, the preview item in the view's scene and the reset
 * after the image closes. SetUp finds each control by type, the busy label by its text and the
 * preview by its z value, so each must be the only match. Two more tests check the small dial's
 * size hints and which way its arrow points.
 */
#include "compose/ShadowTool.h"

#include "ComposeFixtures.h"
#include "EffectsFixtures.h"
#include "compose/CutOutObject.h"
#include "compose/SmallDial.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>

namespace {

using composefixtures::DocumentTest;
using composefixtures::waitUntil;
using effectsfixtures::cutOut;

// SetUp recognises the preview item only by this z value; if no scene item carries it, the
// ASSERT_NE on the preview fails.
constexpr qreal kPreviewZ = 50;

class ShadowToolTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        view = std::make_unique<GlimWidget>();
        tool = std::make_unique<ShadowTool>(nullptr, nullptr, view.get());
        QWidget *pane = tool->optionsPage();
        typeBox = pane->findChild<QComboBox *>();
        dial = pane->findChild<SmallDial *>();
        const auto sliders = pane->findChildren<QSlider *>();
        // The sliders are taken in the order findChildren returns them, as length, intensity and
        // fuzziness; a different order in the pane would swap their roles in every test.
        ASSERT_EQ(sliders.size(), 3);
        length = sliders.at(0);
        intensity = sliders.at(1);
        fuzziness = sliders.at(2);
        for (QLabel *label : pane->findChildren<QLabel *>())
            if (label->text() == "Calculating...")
                busy = label;
        ASSERT_NE(busy, nullptr);
        for (QGraphicsItem *item : view->scene()->items())
            if (item->zValue() == kPreviewZ)
                preview = static_cast<QGraphicsPixmapItem *>(item);
        ASSERT_NE(preview, nullptr);
        // Each recorded shadowUpdated holds the pixmap at index 0 and the offset at index 1, which
        // lastPixmap and lastOffset read from the latest entry.
        updates = std::make_unique<QSignalSpy>(tool.get(), &ShadowTool::shadowUpdated);
    }

    void TearDown() override
    {
        // The tool goes before the view it was built with, and only then does the document fixture
        // tear down.
        tool.reset();
        view.reset();
        DocumentTest::TearDown();
    }

    void giveCutOut(const QImage &image, QPointF offset)
    {
        // Emitted as the cut-out object would: the offset first, then the image.
        emit view->cutOutObject()->generatedImageOffsetChanged(offset);
        emit view->cutOutObject()->generatedImageChanged(image);
    }

    QPixmap lastPixmap() const { return updates->last().at(0).value<QPixmap>(); }
    QPointF lastOffset() const { return updates->last().at(1).toPointF(); }

    std::unique_ptr<GlimWidget> view;
    std::unique_ptr<ShadowTool> tool;
    QComboBox *typeBox = nullptr;
    SmallDial *dial = nullptr;
    QSlider *length = nullptr;
    QSlider *intensity = nullptr;
    QSlider *fuzziness = nullptr;
    QLabel *busy = nullptr;
    QGraphicsPixmapItem *preview = nullptr;
    std::unique_ptr<QSignalSpy> updates;
};

TEST_F(ShadowToolTest, NewAndResetToolShowsTheDefaults)
{
    auto expectDefaults = [&] {
        // These match the Shadow defaults checked in ShadowTest (direction 4.0, length 0.4,
        // intensity 0.5, radius 3) as the tool shows them on its controls.
        EXPECT_EQ(dial->value(), 63);
        EXPECT_EQ(length->value(), 39);
        EXPECT_EQ(intensity->value(), 49);
        EXPECT_EQ(fuzziness->value(), 3);
        EXPECT_EQ(typeBox->currentText(), "No shadow");
    };
    expectDefaults();
    typeBox->setCurrentIndex(2);
    dial->setValue(10);
    length->setValue(90);
    intensity->setValue(5);
    fuzziness->setValue(5);
    // Closing the image is what must bring every control back to its default.
    emit view->imageClosed();
    expectDefaults();
}

TEST_F(ShadowToolTest, ShadowGoesToTheDocumentAtTheCutOutsPlace)
{
    giveCutOut(cutOut(60, 40, {QRect(0, 0, 60, 40)}), QPointF(-30, -20));
    length->setValue(0);
    typeBox->setCurrentIndex(2); // flat
    // The busy label is already shown while the first computation runs, before any result arrives.
    EXPECT_FALSE(busy->isHidden());
    ASSERT_TRUE(waitUntil([&] { return !updates->isEmpty() && !lastPixmap().isNull(); }));
    ASSERT_TRUE(waitUntil([&] { return busy->isHidden(); }));
    // Length 0: the blur centred on the object, radius 3 up and left of its top-left.
    EXPECT_EQ(lastOffset(), QPointF(-33, -23));
    // The mask grows by 2 r + 2 on each axis: radius 3 gives 60 + 8 by 40 + 8, just as a 6 by 4
    // object at radius 1 gives 10 by 8 in ShadowTest.
    EXPECT_EQ(lastPixmap().size(), QSize(60 + 8, 40 + 8));
    EXPECT_EQ(preview->pos(), QPointF(-33, -23));
    EXPECT_EQ(preview->pixmap().size(), QSize(68, 48));

    // The preview shows on the Effects tab and is hidden on the Compose tab.
    tool->viewTabChangedSlot(ImageView::Effects);
    EXPECT_TRUE(preview->isVisible());
    tool->viewTabChangedSlot(ImageView::Compose);
    EXPECT_FALSE(preview->isVisible());
}

TEST_F(ShadowToolTest, NoShadowSendsANullPixmapAtTheForegroundOffset)
{
    giveCutOut(cutOut(60, 40, {QRect(0, 0, 60, 40)}), QPointF(-30, -20));
    typeBox->setCurrentIndex(2);
    ASSERT_TRUE(waitUntil([&] { return !updates->isEmpty() && !lastPixmap().isNull(); }));
    const QPointF placed = preview->pos();
    typeBox->setCurrentIndex(0);
    ASSERT_TRUE(waitUntil([&] { return lastPixmap().isNull(); }));
    // With no shadow the offset falls back to the cut-out's own place, (-30, -20).
    EXPECT_EQ(lastOffset(), QPointF(-30, -20));
    EXPECT_TRUE(preview->pixmap().isNull());
    // Only the preview's pixmap is cleared; it keeps the position of the last shadow.
    EXPECT_EQ(preview->pos(), placed);
}

TEST(SmallDialTest, StaysAtLeastOnePointSixTimesAsWideAsHigh)
{
    SmallDial dial;
    EXPECT_EQ(dial.minimumSizeHint(), QSize(35, 20));
    EXPECT_EQ(dial.sizeHint(), QSize(35, 20));
    dial.resize(80, 40);
    dial.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dial));
    // At height 40 the minimum width becomes 1.6 × 40 = 64.
    EXPECT_EQ(dial.minimumWidth(), 64);
}

/// The arrow's tip lies at angle 3 pi / 2 - 2 pi (position - minimum) / range: the minimum
/// points down, a quarter of the range left, half up, three quarters right.
TEST(SmallDialTest, ArrowPointsInTheDirectionOfThePosition)
{
    SmallDial dial;
    dial.setRange(0, 100);
    dial.resize(160, 100);
    QPalette palette = dial.palette();
    palette.setColor(QPalette::Dark, Qt::red);
    palette.setColor(QPalette::Button, Qt::white);
    palette.setColor(QPalette::Window, Qt::white);
    dial.setPalette(palette);
    // The centre of the 160 by 100 widget; the dial's radius is 50, half the height.
    const QPoint centre(80, 50);
    // 30 of the radius 50 toward the tip is well inside the arrow; 40 the other way lies beyond
    // the notch (at two thirds of the radius), outside it.
    const struct
    {
        int position;
        QPoint tip;
    } cases[] = {{0, {0, 30}}, {25, {-30, 0}}, {50, {0, -30}}, {75, {30, 0}}};
    for (const auto &c : cases) {
        dial.setValue(c.position);
        const QImage grab = dial.grab().toImage();
        const QColor near = grab.pixelColor(centre + c.tip);
        // Scaling the offset by -4/3 gives a point 40 pixels away on the opposite side of the
        // centre.
        const QColor far = grab.pixelColor(centre - c.tip * 4 / 3);
        // The arrow is drawn in the Dark colour (red) on white, so a red excess over green above
        // 100 marks arrow pixels.
        EXPECT_GT(near.red() - near.green(), 100) << c.position;
        EXPECT_LT(far.red() - far.green(), 100) << c.position;
        const QString folder = qEnvironmentVariable("GLIM_GRAB_DIR");
        // Grabs are saved for inspection only when GLIM_GRAB_DIR is set.
        if (!folder.isEmpty())
            grab.save(QStringLiteral("%1/dial-%2.png").arg(folder).arg(c.position));
    }
}

} // namespace
