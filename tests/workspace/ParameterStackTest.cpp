/*
 * Checks ParameterStack, which lays each named integer parameter out as a caption, a slider and a
 * spin box in a grid, starts it from a value stored under its group, and forwards changes to a
 * receiver slot. The fixture builds a horizontal stack with the slider between caption and spin
 * box. TemporarySettings isolates the stored values, and a plain QSpinBox serves as the receiver,
 * so its valueChanged counts deliveries.
 */
#include "workspace/ParameterStack.h"

#include "workspace/TemporarySettings.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <memory>

namespace {

class ParameterStackTest : public ::testing::Test
{
protected:
    // The group must be set before any parameter is added, because it prefixes each spin box's
    // object name and settings key.
    ParameterStackTest()
        : stack(std::make_unique<ParameterStack>(ParameterStack::Horizontal,
                                                 ParameterStack::SliderBetween
                                                     | ParameterStack::SunkenSeparators))
    {
        stack->group = QStringLiteral("ToolOptions/Common");
    }

    // Adds a row captioned "name: " with range 0..maximum, linked to receiver.setValue. Returns
    // whether the stack accepted the name.
    bool add(const QString &name, int maximum = 7, int defaultValue = 0)
    {
        return stack->addParameter(name, name + QStringLiteral(": "), 0, maximum, defaultValue,
                                   QString(), &receiver, SLOT(setValue(int)), false);
    }

    // Indices follow the order of addition, three widgets per row.
    QWidget *widgetAt(int index) const { return stack->gridLayout()->itemAt(index)->widget(); }

    // Declared first, so it is created before and destroyed after the stack and the receiver.
    TemporarySettings settings;
    QSpinBox receiver;
    std::unique_ptr<ParameterStack> stack;
};

TEST_F(ParameterStackTest, ARowIsCaptionSliderAndSpinBoxSideBySide)
{
    ASSERT_TRUE(add(QStringLiteral("Strength")));
    ASSERT_TRUE(add(QStringLiteral("Reach")));
    QList<int> strength;
    QList<int> reach;
    ASSERT_TRUE(stack->rowWidgets(QStringLiteral("Strength"), strength));
    ASSERT_TRUE(stack->rowWidgets(QStringLiteral("Reach"), reach));
    ASSERT_EQ(strength, QList<int>({0, 1, 2}));
    ASSERT_EQ(reach, QList<int>({3, 4, 5}));
    EXPECT_NE(qobject_cast<QLabel *>(widgetAt(0)), nullptr);
    EXPECT_NE(qobject_cast<QSlider *>(widgetAt(1)), nullptr);
    EXPECT_EQ(widgetAt(2), stack->rows.value(QStringLiteral("Strength")));
    // Orientation 1: the second parameter continues the same grid row three columns on.
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    // The second row's slider sits in grid row 0, column 4, three columns right of the first
    // slider.
    stack->gridLayout()->getItemPosition(4, &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 4);
    // The spin box is named by its full settings key, group plus parameter name.
    EXPECT_EQ(widgetAt(2)->objectName(), QStringLiteral("ToolOptions/Common/Strength"));
}

TEST_F(ParameterStackTest, OnlyTheSliderColumnStretchesAndCaptionsKeepTheirMargin)
{
    ASSERT_TRUE(add(QStringLiteral("Strength")));
    QGridLayout *grid = stack->gridLayout();
    EXPECT_EQ(grid->columnStretch(0), 0);
    EXPECT_EQ(grid->columnStretch(1), 1);
    EXPECT_EQ(grid->columnStretch(2), 0);
    // The caption column is kept 50 pixels wider than the caption's size hint.
    EXPECT_EQ(grid->columnMinimumWidth(0), widgetAt(0)->sizeHint().width() + 50);
    EXPECT_EQ(grid->contentsMargins(), QMargins(0, 0, 0, 0));
}

TEST_F(ParameterStackTest, ANameIsAddedOnceAndUnknownNamesAreRefused)
{
    ASSERT_TRUE(add(QStringLiteral("Strength")));
    const int widgets = stack->gridLayout()->count();
    // A repeated name is refused outright: no widgets are added, and the first row keeps its
    // maximum of 7 rather than 99.
    EXPECT_FALSE(add(QStringLiteral("Strength"), 99));
    EXPECT_EQ(stack->gridLayout()->count(), widgets);
    EXPECT_EQ(stack->rows.value(QStringLiteral("Strength"))->maximum(), 7);

    QList<int> indices;
    const QString unknown = QStringLiteral("Unknown");
    EXPECT_FALSE(stack->rowWidgets(unknown, indices));
    EXPECT_TRUE(indices.isEmpty());
    EXPECT_FALSE(stack->setParameterHelp(unknown, QStringLiteral("tip"), QStringLiteral("help")));
    EXPECT_FALSE(stack->connectParameter(unknown, &receiver, SLOT(setValue(int))));
    // A known name with nothing to connect to is accepted and connects nothing.
    EXPECT_TRUE(stack->connectParameter(QStringLiteral("Strength"), nullptr, nullptr));
}

TEST_F(ParameterStackTest, SliderAndSpinBoxFollowEachOtherAndTheReceiverHearsEachChangeOnce)
{
    ASSERT_TRUE(add(QStringLiteral("Strength")));
    QSpinBox *spinBox = stack->rows.value(QStringLiteral("Strength"));
    auto *slider = qobject_cast<QSlider *>(widgetAt(1));
    QSignalSpy told(&receiver, &QSpinBox::valueChanged);

    slider->setValue(5);
    EXPECT_EQ(spinBox->value(), 5);
    spinBox->setValue(3);
    EXPECT_EQ(slider->value(), 3);
    // Two changes reach the receiver, not four, so the slider and spin box mirroring each other
    // does not double the deliveries.
    EXPECT_EQ(told.count(), 2);
    EXPECT_EQ(receiver.value(), 3);
}

TEST_F(ParameterStackTest, HelpGoesOnEveryWidgetOfTheRow)
{
    ASSERT_TRUE(add(QStringLiteral("Strength")));
    ASSERT_TRUE(add(QStringLiteral("Reach")));
    ASSERT_TRUE(stack->setParameterHelp(QStringLiteral("Strength"), QStringLiteral("tip"),
                                        QStringLiteral("help")));
    // Tooltip and What's This text go on caption, slider and spin box alike, while widget 3, the
    // next row's caption, stays bare.
    for (int index : {0, 1, 2}) {
        EXPECT_EQ(widgetAt(index)->toolTip(), QStringLiteral("tip")) << index;
        EXPECT_EQ(widgetAt(index)->whatsThis(), QStringLiteral("help")) << index;
    }
    EXPECT_TRUE(widgetAt(3)->toolTip().isEmpty());
}

TEST_F(ParameterStackTest, StoredValuesAreReadAndClampedToTheRange)
{
    struct Case
    {
        QVariant stored;
        int shown;
    };
    // Nothing stored gives the default 2. Stored values outside 0..7 are clamped, so 99 becomes 7
    // and −4 becomes 0. The empty case must come first, because later cases overwrite the same key
    // and nothing clears it between iterations.
    const Case cases[] = {{QVariant(), 2}, {5, 5}, {99, 7}, {-4, 0}};
    for (const Case &c : cases) {
        if (c.stored.isValid())
            TemporarySettings::store(QStringLiteral("ToolOptions/Common/Strength"), c.stored);
        // A fresh stack per case, because the stored value is read only when the parameter is
        // added.
        ParameterStack fresh(ParameterStack::Horizontal, ParameterStack::SliderBetween);
        fresh.group = QStringLiteral("ToolOptions/Common");
        ASSERT_TRUE(fresh.addParameter(QStringLiteral("Strength"), QStringLiteral("Strength: "), 0,
                                       7, 2, QString(), nullptr, nullptr, false));
        EXPECT_EQ(fresh.rows.value(QStringLiteral("Strength"))->value(), c.shown)
            << c.stored.toString().toStdString();
        auto *slider = qobject_cast<QSlider *>(fresh.gridLayout()->itemAt(1)->widget());
        EXPECT_EQ(slider->value(), c.shown);
    }
}

} // namespace
