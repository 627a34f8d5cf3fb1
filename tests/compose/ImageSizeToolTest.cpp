/*
 * Tests the image size tool inside a composition window. start writes an optional presets file
 * beside the executable, adds the tool and runs the queued events so its start-up finishes. Tests
 * then drive the options pane as a user would. Widgets are found by kind, what's-this text,
 * tooltip or an empty label. A spy created before the tool records every canvas rectangle the
 * document takes. Results are read back from the document's canvas and from the spin boxes and
 * preset combo.
 */
#include "compose/ImageSizeTool.h"

#include "compose/ComposeFixtures.h"
#include "compose/CompositionWindow.h"
#include "compose/GlimWidget.h"
#include "testsupport/CaseNames.h"
#include "workspace/Pictures.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace composefixtures;

/// The presets file beside the executable. Test processes may run side by side, so each holds
/// the lock while the file it wants is in place and the tool reads it.
QString presetsPath()
{
    return QCoreApplication::applicationDirPath() + "/CanvasSizes.xml";
}

class ImageSizeToolTest : public DocumentTest
{
protected:
    void TearDown() override
    {
        // The window goes before the document fixture's own cleanup.
        window.reset();
        DocumentTest::TearDown();
    }

    /// Builds the tool with `presets` as the presets file (none when empty), runs
    /// `beforeEventLoop` (when given) and lets its start-up run; `canvases` records every canvas
    /// the document was given from the start.
    void start(const std::optional<QByteArray> &presets = std::nullopt,
               const std::function<void()> &beforeEventLoop = {})
    {
        // The lock is held from writing the file until after start-up has read it, and is released
        // when start returns.
        QLockFile lock(presetsPath() + ".lock");
        ASSERT_TRUE(lock.lock());
        // Removing the file first means that, with no presets given, the tool finds no file and
        // uses its built-in list.
        QFile::remove(presetsPath());
        if (presets) {
            QFile file(presetsPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*presets);
        }
        // Created before addTool, so the canvases set while the tool is built are caught too.
        canvases = std::make_unique<QSignalSpy>(document(), &GlimObject::canvasChanged);
        tool = window->addTool(
            std::make_unique<ImageSizeTool>(nullptr, ToolOptions::instance(), window->glimWidget));
        if (beforeEventLoop)
            beforeEventLoop();
        // One pass runs the tool's queued start-up steps; only after that can the presets file be
        // removed.
        QCoreApplication::processEvents();
        QFile::remove(presetsPath());
    }

    QWidget *pane() const { return tool->optionsPage(); }
    QComboBox *presetCombo() const { return pane()->findChild<QComboBox *>(); }
    // Returns the spin box whose what's-this text names the side, or null.
    QSpinBox *box(const char *side) const
    {
        for (QSpinBox *box : pane()->findChildren<QSpinBox *>())
            if (box->whatsThis().contains(QString("Set Image Size - %1").arg(side)))
                return box;
        return nullptr;
    }
    QSpinBox *widthBox() const { return box("Width"); }
    QSpinBox *heightBox() const { return box("Height"); }
    QSpinBox *maxFileSizeBox() const
    {
        // Returns the first spin box that is neither width nor height, taken to be the maximum
        // file size.
        for (QSpinBox *box : pane()->findChildren<QSpinBox *>())
            if (box != widthBox() && box != heightBox())
                return box;
        return nullptr;
    }
    QToolButton *shapeButton(const QString &shape) const
    {
        for (QToolButton *button : pane()->findChildren<QToolButton *>())
            if (button->toolTip() == shape)
                return button;
        return nullptr;
    }
    QStringList comboItems() const
    {
        QStringList items;
        for (int i = 0; i < presetCombo()->count(); ++i)
            items << presetCombo()->itemText(i);
        return items;
    }
    QImage chainShown() const
    {
        // The chain icon is the label with no text; its pixmap is compared with the solid or
        // broken chain picture.
        for (QLabel *label : pane()->findChildren<QLabel *>())
            if (label->text().isEmpty())
                return label->pixmap().toImage();
        return QImage();
    }
    static QSizeF canvasSize() { return document()->canvasRect().size(); }
    /// Types `value` into `box` and ends the editing, as the user does.
    static void type(QSpinBox *box, int value)
    {
        // Focus and select-all make the typed digits replace the old value. Enter ends the edit,
        // so the box commits the value and holds it to its range.
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::number(value));
        QTest::keyClick(box, Qt::Key_Enter);
    }
    // Selects the first item with that text; a preset is applied only when the index actually
    // changes.
    void choose(const QString &preset) { presetCombo()->setCurrentText(preset); }

    std::unique_ptr<CompositionWindow> window = std::make_unique<CompositionWindow>();
    std::unique_ptr<QSignalSpy> canvases;
    ImageSizeTool *tool = nullptr;
};

TEST_F(ImageSizeToolTest, StartUpEndsWithAPortraitCanvasOf300By400)
{
    start();
    ASSERT_GE(canvases->count(), 2);
    // The landscape 400 by 300 canvas comes first, then start-up switches it to portrait 300 by
    // 400. Each rectangle is centred on the origin, so its corner is minus half of each side.
    EXPECT_EQ(canvases->at(0).at(0).toRectF(), QRectF(-200, -150, 400, 300));
    EXPECT_EQ(canvases->at(1).at(0).toRectF(), QRectF(-150, -200, 300, 400));
    EXPECT_EQ(document()->canvasRect(), QRectF(-150, -200, 300, 400));
    EXPECT_TRUE(shapeButton("Portrait")->isChecked());
    EXPECT_EQ(widthBox()->value(), 300);
    EXPECT_EQ(heightBox()->value(), 400);
    EXPECT_EQ(comboItems(), QStringList({"None", "eBay", "uBid", "CQOUT"}));
    EXPECT_EQ(presetCombo()->currentIndex(), 0);
    EXPECT_EQ(chainShown(), cv::picture(":glim/chain_solid.png").toImage());
    EXPECT_EQ(tool->toolName(), "Set Image Size");
    EXPECT_EQ(tool->supportedViewTabs(), ImageView::ViewTabs(ImageView::Compose));
    EXPECT_EQ(tool->preferredViewTab(), ImageView::Compose);
}

/// An owner that opens an image before the event loop first applies the canvas: the portrait
/// canvas comes at once, and the queued start-up steps leave it as it is.
TEST_F(ImageSizeToolTest, CanvasAppliedBeforeTheEventLoopIsTheOneTheStartUpEndsWith)
{
    qsizetype appliedCount = 0;
    start(std::nullopt, [&] {
        // Applying the canvas before the event loop gives portrait as the second canvas, and the
        // queued start-up then adds no third.
        tool->updateCanvasSize();
        EXPECT_EQ(document()->canvasRect(), QRectF(-150, -200, 300, 400));
        appliedCount = canvases->count();
    });
    EXPECT_EQ(appliedCount, 2);
    EXPECT_EQ(canvases->count(), appliedCount);
    EXPECT_EQ(document()->canvasRect(), QRectF(-150, -200, 300, 400));
    EXPECT_EQ(widthBox()->value(), 300);
    EXPECT_EQ(heightBox()->value(), 400);
}

// One shape button: the canvas it gives from the portrait start, the maxima of the two boxes, and
// whether the chain shows solid; it is broken only for Custom.
struct ShapeCase
{
    const char *shape;
    QSizeF canvas;
    int widthMaximum;
    int heightMaximum;
    bool solidChain;
};
GLIM_CASE_NAME(ShapeCase, shape);

class ImageSizeShapeTest : public ImageSizeToolTest, public ::testing::WithParamInterface<ShapeCase>
{
};

// Starting from 300 by 400, the longer side of 400 is kept. Landscape gives 400 by 300, Square 400
// by 400, and Custom leaves 300 by 400. The maxima put 1200 on the longer side and 900 on the
// shorter.
TEST_P(ImageSizeShapeTest, LongerSideKeepsItsValueAndTheShorterFollows)
{
    start();
    const ShapeCase &c = GetParam();
    shapeButton(c.shape)->click();
    EXPECT_EQ(canvasSize(), c.canvas);
    EXPECT_EQ(widthBox()->maximum(), c.widthMaximum);
    EXPECT_EQ(heightBox()->maximum(), c.heightMaximum);
    const char *chain = c.solidChain ? ":glim/chain_solid.png" : ":glim/chain_broken.png";
    EXPECT_EQ(chainShown(), cv::picture(chain).toImage());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ImageSizeShapeTest,
    ::testing::Values(ShapeCase {"Landscape", QSizeF(400, 300), 1200, 900, true},
                      ShapeCase {"Square", QSizeF(400, 400), 1200, 1200, true},
                      ShapeCase {"Portrait", QSizeF(300, 400), 900, 1200, true},
                      ShapeCase {"Custom", QSizeF(300, 400), 1200, 1200, false}));

// Portrait keeps 3:4. Width 301 gives 301 x 4 / 3 = 401.33, truncated to 401, and height 500 gives
// 500 x 3 / 4 = 375.
TEST_F(ImageSizeToolTest, PortraitWidthSetsTheTruncatedHeight)
{
    start();
    type(widthBox(), 301);
    EXPECT_EQ(heightBox()->value(), 401);
    EXPECT_EQ(canvasSize(), QSizeF(301, 401));
    type(heightBox(), 500);
    EXPECT_EQ(widthBox()->value(), 375);
}

TEST_F(ImageSizeToolTest, CustomLeavesTheOtherSideAlone)
{
    // Under Custom, only the typed side changes.
    start();
    shapeButton("Custom")->click();
    type(widthBox(), 700);
    EXPECT_EQ(canvasSize(), QSizeF(700, 400));
    type(heightBox(), 90);
    EXPECT_EQ(canvasSize(), QSizeF(700, 90));
}

TEST_F(ImageSizeToolTest, TypedValuesOutsideTheRangeGoToTheNearestBound)
{
    start();
    shapeButton("Custom")->click();
    // The minimum is 50, so 7 becomes 50; 9999 is held to at most 1200.
    type(heightBox(), 7);
    EXPECT_EQ(heightBox()->value(), 50);
    type(widthBox(), 9999);
    EXPECT_LE(widthBox()->value(), 1200);
}

TEST_F(ImageSizeToolTest, BuiltInPresetSetsSizeAndFileSizeUntilTheUserTypesAWidth)
{
    start();
    // eBay gives a 600 by 800 portrait canvas and a file size of 2000. Typing width 450 drops the
    // preset to None, the height follows at 450 x 4 / 3 = 600, and the file size stays.
    choose("eBay");
    EXPECT_EQ(canvasSize(), QSizeF(600, 800));
    EXPECT_EQ(maxFileSizeBox()->value(), 2000);
    EXPECT_EQ(presetCombo()->currentText(), "eBay");
    type(widthBox(), 450);
    EXPECT_EQ(presetCombo()->currentText(), "None");
    EXPECT_EQ(canvasSize(), QSizeF(450, 600));
    EXPECT_EQ(maxFileSizeBox()->value(), 2000);
}

TEST_F(ImageSizeToolTest, PresetStaysWhileTheLongerSideStillMatchesIt)
{
    start();
    // uBid is 750 by 1000. Under Custom, width 600 leaves the longer side at 1000, so the preset
    // stays. Height 900 makes the longer side 900, and the preset is dropped.
    choose("uBid");
    EXPECT_EQ(canvasSize(), QSizeF(750, 1000));
    shapeButton("Custom")->click();
    type(widthBox(), 600);
    EXPECT_EQ(presetCombo()->currentText(), "uBid");
    type(heightBox(), 900);
    EXPECT_EQ(presetCombo()->currentText(), "None");
}

TEST_F(ImageSizeToolTest, ChangingTheMaxFileSizeRowDropsThePreset)
{
    start();
    choose("uBid");
    EXPECT_EQ(maxFileSizeBox()->value(), 1500);
    // Editing the file size alone drops the preset but leaves the canvas at uBid's size.
    type(maxFileSizeBox(), 300);
    EXPECT_EQ(presetCombo()->currentText(), "None");
    EXPECT_EQ(canvasSize(), QSizeF(750, 1000));
}

TEST_F(ImageSizeToolTest, ResetBringsBackPortraitButKeepsPresetAndFileSize)
{
    start();
    choose("eBay");
    shapeButton("Landscape")->click();
    // reset is called by name through the meta-object, which succeeds only while it is invokable.
    // It restores Portrait and 300 by 400 but keeps the preset and the file size.
    ASSERT_TRUE(QMetaObject::invokeMethod(tool, "reset"));
    EXPECT_TRUE(shapeButton("Portrait")->isChecked());
    EXPECT_EQ(canvasSize(), QSizeF(300, 400));
    EXPECT_EQ(presetCombo()->currentText(), "eBay");
    EXPECT_EQ(maxFileSizeBox()->value(), 2000);
}

TEST_F(ImageSizeToolTest, ClosingTheImageResetsTheShapeAndTheDocumentsFileSize)
{
    start();
    choose("eBay");
    shapeButton("Square")->click();
    // Closing resets the shape as reset does; the document's file size also returns to 80, which
    // no longer matches eBay, so the preset shows None.
    emit window->glimWidget->imageClosed();
    EXPECT_TRUE(shapeButton("Portrait")->isChecked());
    EXPECT_EQ(canvasSize(), QSizeF(300, 400));
    // The document's own reset brings back 80 KB, a change the tool did not make.
    EXPECT_EQ(maxFileSizeBox()->value(), 80);
    EXPECT_EQ(presetCombo()->currentText(), "None");
}

TEST_F(ImageSizeToolTest, NewBackgroundPictureAppliesTheShapeAgain)
{
    start();
    document()->setCanvasRect(QRectF(-10, -10, 20, 20));
    // Even a null pixmap makes the tool apply its shape again, replacing an arbitrary canvas with
    // portrait 300 by 400.
    tool->backgroundImageChangedSlot(QPixmap());
    EXPECT_EQ(document()->canvasRect(), QRectF(-150, -200, 300, 400));
}

TEST_F(ImageSizeToolTest, CutoutIsEditableExactlyWhileTheToolIsCurrent)
{
    start();
    QSignalSpy allow(tool, &ImageSizeTool::allowCutoutManipulation);
    // One emission each: true on install and false on uninstall.
    tool->install(nullptr);
    tool->uninstall(nullptr);
    ASSERT_EQ(allow.count(), 2);
    EXPECT_TRUE(allow.at(0).at(0).toBool());
    EXPECT_FALSE(allow.at(1).at(0).toBool());
}

TEST_F(ImageSizeToolTest, OneCompleteEntryReplacesTheBuiltInPresets)
{
    // Only Shop is a complete CanvasSize directly under the root. Broken lacks maxFS, Other is the
    // wrong element and Nested is a level too deep. So Shop alone replaces the built-ins, and
    // Landscape with a maxEdge of 1000 gives 1000 by 750.
    start(QByteArray(R"(<CanvasSizes>
        <CanvasSize name="Shop" maxEdge="1000" maxFS="120" shape="Landscape"/>
        <CanvasSize name="Broken" maxEdge="1000"/>
        <Other name="x" maxEdge="1" maxFS="1"/>
        <Group><CanvasSize name="Nested" maxEdge="1" maxFS="1"/></Group>
    </CanvasSizes>)"));
    EXPECT_EQ(comboItems(), QStringList({"None", "Shop"}));
    choose("Shop");
    EXPECT_EQ(canvasSize(), QSizeF(1000, 750));
    EXPECT_EQ(maxFileSizeBox()->value(), 120);
}

TEST_F(ImageSizeToolTest, EntriesWithoutMaxFSLeaveTheBuiltInPresets)
{
    // Neither entry has maxFS, so none counts and the built-in list stays.
    start(QByteArray(
        R"(<x><CanvasSize name="A" maxEdge="500"/><CanvasSize name="B" maxEdge="5"/></x>)"));
    EXPECT_EQ(comboItems(), QStringList({"None", "eBay", "uBid", "CQOUT"}));
}

TEST_F(ImageSizeToolTest, UnknownShapeKeepsTheShapeButAppliesTheSizes)
{
    // A shape name that matches no button, including a wrongly cased one, leaves the checked shape
    // as it is. Square with 640 gives 640 by 640, and under Custom the canvas stays 640 by 640. A
    // Custom width of 200 keeps 640 as the longer side, so Lower stays chosen.
    start(QByteArray(R"(<x><CanvasSize name="Any" maxEdge="640" maxFS="90" shape="round"/>
                        <CanvasSize name="Lower" maxEdge="640" maxFS="90" shape="landscape"/></x>)"));
    shapeButton("Square")->click();
    choose("Any");
    EXPECT_TRUE(shapeButton("Square")->isChecked());
    EXPECT_EQ(canvasSize(), QSizeF(640, 640));
    EXPECT_EQ(maxFileSizeBox()->value(), 90);
    shapeButton("Custom")->click();
    choose("Lower");
    EXPECT_TRUE(shapeButton("Custom")->isChecked()) << "shape names are case-sensitive";
    EXPECT_EQ(canvasSize(), QSizeF(640, 640));
    type(widthBox(), 200);
    EXPECT_EQ(canvasSize(), QSizeF(200, 640));
    EXPECT_EQ(presetCombo()->currentText(), "Lower") << "the longer side still matches";
}

TEST_F(ImageSizeToolTest, MaxFileSizeOfAPresetIsHeldToTheRowsRange)
{
    // maxFS is held to the box range of 10 to 4000. A maxEdge that is zero, not a number or beyond
    // the int range leaves the canvas alone, and a maxFS of 0 leaves the file size unchanged.
    start(QByteArray(R"(<x><CanvasSize name="Huge" maxEdge="0" maxFS="2100000"/>
                        <CanvasSize name="Tiny" maxEdge="abc" maxFS="-5"/>
                        <CanvasSize name="Zero" maxEdge="99999999999" maxFS="0"/></x>)"));
    QSignalSpy sizes(document(), &GlimObject::maxFileSizeChanged);
    choose("Huge");
    EXPECT_EQ(maxFileSizeBox()->value(), 4000);
    choose("Tiny");
    EXPECT_EQ(maxFileSizeBox()->value(), 10);
    EXPECT_EQ(canvasSize(), QSizeF(300, 400)) << "maxEdge that is not a number does nothing";
    const int before = sizes.count();
    choose("Zero");
    EXPECT_EQ(sizes.count(), before) << "0 leaves the size alone";
    EXPECT_EQ(canvasSize(), QSizeF(300, 400)) << "maxEdge outside the int range counts as 0";
}

TEST_F(ImageSizeToolTest, FileThatIsNotWellFormedGivesTheBuiltInPresets)
{
    // The file is not well formed and ends inside an open element, so the tool keeps the built-in
    // list.
    start(QByteArray("<CanvasSizes><CanvasSize name=\"A\" maxEdge=\"5\" maxFS=\"5\">\x01\xff"));
    EXPECT_EQ(comboItems(), QStringList({"None", "eBay", "uBid", "CQOUT"}));
}

TEST_F(ImageSizeToolTest, ChoosingTheOtherEntryOfTheSameNameAppliesThePresetAgain)
{
    // A later entry of the same name replaces the record, so both entries give portrait 600.
    start(QByteArray(R"(<x><CanvasSize name="Twin" shape="Landscape" maxEdge="1000" maxFS="100"/>
                        <CanvasSize name="Twin" shape="Portrait" maxEdge="600" maxFS="200"/></x>)"));
    // Both entries appear in the combo, so they are chosen by index; setCurrentText would always
    // land on the first.
    ASSERT_EQ(comboItems(), QStringList({"None", "Twin", "Twin"}));
    presetCombo()->setCurrentIndex(1);
    EXPECT_EQ(canvasSize(), QSizeF(450, 600));
    // Another shape keeps the longer side, so the preset stays chosen.
    shapeButton("Square")->click();
    ASSERT_EQ(canvasSize(), QSizeF(600, 600));
    ASSERT_EQ(presetCombo()->currentIndex(), 1);
    // Index 2 differs from the current index 1, so the preset is applied again: the shared record
    // brings back Portrait at 450 by 600.
    presetCombo()->setCurrentIndex(2);
    EXPECT_EQ(canvasSize(), QSizeF(450, 600));
    EXPECT_TRUE(shapeButton("Portrait")->isChecked());
}

} // namespace
