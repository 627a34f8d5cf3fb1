/*
 * Tests the options panel that the brush tools share and the static brush size behind it. The
 * cases cover the size-to-slider mapping, the bracket-key steps and clamping to 1–400. They also
 * cover pen pressure, which buttons paint, Escape and tool changes mid-stroke, and the static
 * accessors once the panel is gone. The fixture builds a WorkspaceHarness, takes its
 * DeleteExactTool and finds the size slider and spin box by object name. Pressure is switched off
 * before and after each test. Mouse events go straight to the brush's handlers with image
 * coordinates, without the canvas.
 */
#include "workspace/BrushingTool.h"

#include "model/BrushSettings.h"
#include "model/GmBrushing.h"
#include "model/GmModel.h"
#include "workspace/ComplexExactTool.h"
#include "workspace/DeleteExactTool.h"
#include "workspace/DeleteLocalTool.h"
#include "workspace/EraseExactTool.h"
#include "workspace/GmAction.h"
#include "workspace/NoTool.h"

#include "workspace/ModelImage.h"
#include "workspace/TemporarySettings.h"
#include "workspace/WorkspaceHarness.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Settings key of the stored size; the size spin box carries the same string as its object name.
const QString sizeKey = QStringLiteral("ToolOptions/Common/Size");

QSlider *sizeSliderOf(const GmTool *brush)
{
    // Found by object name, so a renamed widget gives null and the first test fails at its ASSERT.
    return brush->optionsPage()->findChild<QSlider *>(QStringLiteral("BrushSizeSlider"));
}

QSpinBox *sizeSpinBoxOf(const GmTool *brush)
{
    return brush->optionsPage()->findChild<QSpinBox *>(sizeKey);
}

void pressureOff()
{
    // Pressure settings are static, so a test that turns pressure on would otherwise leave it on
    // for later tests.
    BrushSettings::setPressureActive(false);
    BrushSettings::setPressureFactor(0);
}

class BrushingToolTest : public ::testing::Test
{
protected:
    BrushingToolTest()
        : brush(harness.deleteExactBrush()), slider(sizeSliderOf(brush)),
          spinBox(sizeSpinBoxOf(brush))
    {
        pressureOff();
    }
    ~BrushingToolTest() override { pressureOff(); }

    /// Sends a mouse event of `type` at image point `at` through the brush as the canvas does.
    void mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPointF at,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Local and window positions are both the image point, since no canvas maps them.
        QMouseEvent e(type, at, at, button, held, modifiers);
        // The button state is updated before the handler runs, in the order the canvas uses.
        brush->updateButtonState(&e);
        const ImagePointF point(at.x(), at.y());
        // Any type other than press or move counts as a release.
        if (type == QEvent::MouseButtonPress)
            brush->mousePress(&e, point);
        else if (type == QEvent::MouseMove)
            brush->mouseMove(&e, point);
        else
            brush->mouseRelease(&e, point);
    }

    void pressEscape()
    {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Escape is sent to the harness window, as a key press in the application would be.
        QApplication::sendEvent(&harness, &escape);
    }

    WorkspaceHarness harness;
    DeleteExactTool *brush;
    QSlider *slider;
    QSpinBox *spinBox;
};

TEST_F(BrushingToolTest, EveryBrushSharesThePanelWithItsSizeAndStrengthRows)
{
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(spinBox, nullptr);
    // All brushes share one options page, so the slider and spin box found above serve every
    // brush.
    EXPECT_EQ(harness.deleteLocalBrush()->optionsPage(), brush->optionsPage());
    EXPECT_EQ(harness.eraseExactBrush()->optionsPage(), brush->optionsPage());
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(spinBox->minimum(), 1);
    EXPECT_EQ(spinBox->maximum(), 400);
    EXPECT_EQ(spinBox->suffix(), QStringLiteral("px"));
    // A first run without a stored size shows 1 until an image sets one.
    EXPECT_EQ(spinBox->value(), 1);
    EXPECT_EQ(BrushingTool::brushSize(), 1);
    EXPECT_NE(
        brush->optionsPage()->findChild<QSpinBox *>(QStringLiteral("ToolOptions/Common/Strength")),
        nullptr);
    EXPECT_EQ(brush->cursor().shape(), Qt::BlankCursor);
    EXPECT_TRUE(brush->isBrush());
}

TEST_F(BrushingToolTest, SizesMapToSliderPositionsOnASquareRootScale)
{
    // Expected pairs on the square-root scale: 100 sits near the middle at 49, and 400 at 99
    // rather than 100.
    const std::pair<int, int> sizeToPosition[]
        = {{1, 0}, {2, 5}, {10, 15}, {100, 49}, {200, 70}, {400, 99}};
    for (const auto &[size, position] : sizeToPosition) {
        BrushingTool::setBrushSize(size);
        EXPECT_EQ(slider->value(), position) << size;
        EXPECT_EQ(spinBox->value(), size) << size;
    }
    const std::pair<int, int> positionToSize[]
        = {{0, 1}, {10, 4}, {50, 100}, {99, 392}, {100, 399}};
    QSignalSpy moved(&GmModel::instance(), &GmModel::brushSizeSliderMoved);
    for (const auto &[position, size] : positionToSize) {
        // Size 1 puts the slider at 0, so position 0 is reached from size 2 (slider 5).
        BrushingTool::setBrushSize(position == 0 ? 2 : 1); // so that the slider moves
        moved.clear();
        slider->setValue(position);
        EXPECT_EQ(spinBox->value(), size) << position;
        EXPECT_EQ(BrushingTool::brushSize(), size) << position;
        // The slider keeps its place: the size does not move it back.
        EXPECT_EQ(slider->value(), position) << position;
        // The spy is cleared before each move, so exactly one brushSizeSliderMoved per position is
        // expected.
        EXPECT_EQ(moved.count(), 1) << position;
    }
}

TEST_F(BrushingToolTest, TheBracketKeysStepTheSizeByAboutThreePercentWithinTheRange)
{
    EXPECT_EQ(harness.increaseBrushSizeAction()->shortcut(), QKeySequence(QStringLiteral("]")));
    EXPECT_EQ(harness.decreaseBrushSizeAction()->shortcut(), QKeySequence(QStringLiteral("[")));
    EXPECT_EQ(harness.increaseBrushSizeAction()->text(), QStringLiteral("Increase Brush Size"));
    EXPECT_EQ(harness.decreaseBrushSizeAction()->text(), QStringLiteral("Decrease Brush Size"));
    struct Case
    {
        int from;
        GmAction *key;
        int to;
    };
    GmAction *bigger = harness.increaseBrushSizeAction();
    GmAction *smaller = harness.decreaseBrushSizeAction();
    // Small sizes still move by one (1 → 2, 11 → 12). The ends stay put (1 with [, 400 with ]).
    // Larger sizes move by a few percent (100 → 104 or 96, 349 → 361).
    const Case cases[]
        = {{1, bigger, 2},      {1, smaller, 1},    {11, bigger, 12},   {400, bigger, 400},
           {400, smaller, 387}, {100, bigger, 104}, {100, smaller, 96}, {16, bigger, 18},
           {49, bigger, 52},    {149, bigger, 155}, {349, bigger, 361}};
    for (const Case &c : cases) {
        BrushingTool::setBrushSize(c.from);
        c.key->trigger();
        // On failure the message names the start size and the key.
        EXPECT_EQ(BrushingTool::brushSize(), c.to) << c.from << (c.key == bigger ? " ]" : " [");
    }
}

TEST_F(BrushingToolTest, SettingTheSizeClampsItAndAsksForANewCursor)
{
    QSignalSpy cursor(&GmModel::instance(), &GmModel::cursorChanged);
    // Size 0 clamps to 1 and 1000 to 400. Each call emits cursorChanged, hence two signals, and
    // the first carries a null cursor.
    BrushingTool::setBrushSize(0);
    EXPECT_EQ(BrushingTool::brushSize(), 1);
    BrushingTool::setBrushSize(1000);
    EXPECT_EQ(BrushingTool::brushSize(), 400);
    EXPECT_EQ(slider->value(), 99);
    ASSERT_EQ(cursor.count(), 2);
    EXPECT_EQ(cursor.at(0).at(0).value<const QCursor *>(), nullptr);
    // The model reads the same values.
    EXPECT_EQ(BrushSettings::brushSize(), 400);
    // A size set through BrushSettings also reaches the spin box.
    BrushSettings::setBrushSize(30);
    EXPECT_EQ(spinBox->value(), 30);
}

TEST_F(BrushingToolTest, PenPressureScalesTheSizeUntilTheStrokeEnds)
{
    ModelImage image(QSize(200, 100));
    ASSERT_TRUE(brush->installSlot());
    BrushingTool::setBrushSize(21);
    BrushSettings::setPressureFactor(0.5);
    BrushSettings::setPressureActive(true);
    // With pressure on, the size is scaled: 21 × 0.5 = 10.5 gives 11, and 21 × 0.01 = 0.21 still
    // gives the minimum of 1.
    EXPECT_EQ(BrushingTool::brushSize(), 11);
    BrushSettings::setPressureFactor(0.01);
    EXPECT_EQ(BrushingTool::brushSize(), 1);
    BrushSettings::setPressureFactor(0.5);

    mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPointF(50, 50));
    // The scaled size holds while the stroke is under way.
    EXPECT_EQ(BrushingTool::brushSize(), 11);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPointF(50, 50));
    // The release turns pressure off, and the unscaled 21 comes back.
    EXPECT_FALSE(BrushSettings::pressureActive());
    EXPECT_EQ(BrushingTool::brushSize(), 21);
}

TEST_F(BrushingToolTest, OnlyTheLeftButtonPaints)
{
    ModelImage image(QSize(200, 100));
    ASSERT_TRUE(brush->installSlot());
    const GmModel &model = GmModel::instance();
    // A right-button press, move and release leave no stroke.
    mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPointF(50, 50));
    EXPECT_TRUE(model.strokes().isEmpty());
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPointF(60, 50));
    EXPECT_TRUE(model.strokes().isEmpty());
    mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, QPointF(60, 50));

    mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPointF(50, 50));
    // A left press alone starts a stroke with a single dab.
    ASSERT_EQ(model.strokes().size(), 1);
    const QRectF dab = model.strokes().first()->brushing().boundingReducedRect();
    // A move without the left button held paints nothing.
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPointF(90, 50));
    EXPECT_EQ(model.strokes().first()->brushing().boundingReducedRect(), dab);
    // With the left button held, the stroke grows towards x 90.
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPointF(90, 50));
    EXPECT_GT(model.strokes().first()->brushing().boundingReducedRect().width(), dab.width());
}

TEST_F(BrushingToolTest, EscapeDuringAStrokeRemovesItAndTheBrushStays)
{
    ModelImage image(QSize(200, 100));
    ASSERT_TRUE(brush->installSlot());
    const GmModel &model = GmModel::instance();
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPointF(50, 50));
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPointF(80, 50));
    ASSERT_EQ(model.strokes().size(), 1);
    // The first Escape cancels the stroke but keeps the brush and releases the button.
    pressEscape();
    EXPECT_TRUE(model.strokes().isEmpty());
    EXPECT_EQ(GmTool::currentTool(), brush);
    EXPECT_EQ(brush->currentButtonState(), GmTool::Released);
    // A release after Escape finds no stroke.
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPointF(80, 50));
    EXPECT_TRUE(model.strokes().isEmpty());
    // Without a stroke Escape leaves the brush for the NoTool.
    pressEscape();
    EXPECT_EQ(GmTool::currentTool(), harness.noTool());
}

TEST_F(BrushingToolTest, ChangingToolsDropsTheStrokeInProgress)
{
    ModelImage image(QSize(200, 100));
    ASSERT_TRUE(brush->installSlot());
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPointF(50, 50));
    ASSERT_EQ(GmModel::instance().strokes().size(), 1);
    // Installing another brush drops the stroke and resets this brush's button state.
    ASSERT_TRUE(harness.blendExactBrush()->installSlot());
    EXPECT_TRUE(GmModel::instance().strokes().isEmpty());
    EXPECT_EQ(brush->currentButtonState(), GmTool::Released);
}

TEST(BrushPanelLifetimeTest, WithoutAPanelTheSettingsAnswerTheirDefaults)
{
    TemporarySettings settings;
    TemporarySettings::store(sizeKey, 37);
    // Without a main window: the actions get a parent of their own, not the shared group.
    QObject actions;
    auto first = std::make_unique<DeleteExactTool>(&actions, nullptr);
    auto second = std::make_unique<ComplexExactTool>(&actions, nullptr);
    // The first panel reads the stored 37.
    EXPECT_EQ(BrushingTool::brushSize(), 37);
    EXPECT_EQ(BrushSettings::brushSize(), 37);
    BrushingTool::setBrushSize(52);

    // The first brush destroyed takes the shared panel with it; the size is written back.
    first.reset();
    EXPECT_EQ(second->optionsPage(), nullptr);
    EXPECT_EQ(TemporarySettings::stored(sizeKey).toInt(), 52);
    // With no panel, the getters answer defaults: size 10, strength 0, slider not pressed.
    EXPECT_EQ(BrushingTool::brushSize(), 10);
    EXPECT_EQ(BrushingTool::brushStrength(), 0);
    EXPECT_FALSE(BrushingTool::sizeSliderPressed());
    EXPECT_EQ(BrushSettings::brushSize(), 10);
    // The setter and slots do nothing without a panel, so the size stays 10.
    BrushingTool::setBrushSize(80); // nothing to set
    second->increaseBrushSizeSlot();
    second->syncBrushSizeToSlider(5);
    second->syncBrushSizeFromSlider(5);
    EXPECT_EQ(BrushingTool::brushSize(), 10);
    second.reset();

    // The next brush built makes a new panel from the stored size.
    auto third = std::make_unique<DeleteExactTool>(&actions, nullptr);
    EXPECT_NE(third->optionsPage(), nullptr);
    // 52 was written back when the first brush was destroyed.
    EXPECT_EQ(BrushingTool::brushSize(), 52);
}

} // namespace
