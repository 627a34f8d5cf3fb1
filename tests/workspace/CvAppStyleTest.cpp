/*
 * Tests for CvAppStyle, built on Fusion, measured against Fusion's own numbers. Its layout margins
 * and spacings are 4 pixels tighter. Its slider handle takes the size of a drawn picture, 12×20
 * lying flat and 20×12 standing up, and sits along the groove's free length. Some style hints are
 * changed, and polishing marks widgets and watches menus. The last test clicks a real slider to
 * show that a left or middle click on the groove jumps the handle there.
 */
#include "workspace/CvAppStyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CvAppStyleTest : public ::testing::Test
{
protected:
    QStyleOptionSlider sliderOption(Qt::Orientation orientation, int value, QRect rect)
    {
        QStyleOptionSlider option;
        option.orientation = orientation;
        option.minimum = 0;
        option.maximum = 100;
        option.sliderPosition = value;
        option.sliderValue = value;
        option.rect = rect;
        option.subControls = QStyle::SC_All;
        return option;
    }

    // Fusion is the base so that the base metrics are known numbers, which the first layout test
    // pins down.
    QStyle *fusion = QStyleFactory::create("Fusion");
    std::unique_ptr<CvAppStyle> style = std::make_unique<CvAppStyle>(fusion);
};

TEST_F(CvAppStyleTest, TheDrawnHandlePicturesExist)
{
    EXPECT_EQ(CvAppStyle::handlePicture(Qt::Horizontal).size(), QSize(12, 20));
    EXPECT_EQ(CvAppStyle::handlePicture(Qt::Vertical).size(), QSize(20, 12));
}

TEST_F(CvAppStyleTest, LayoutsAreFourPixelsTighterThanTheBase)
{
    QWidget window;
    QWidget child(&window);
    // These asserts fix Fusion's values, so the expectations below measure a 4-pixel reduction and
    // not numbers that could change with the base.
    ASSERT_EQ(fusion->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &window), 11);
    ASSERT_EQ(fusion->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &child), 9);
    ASSERT_EQ(fusion->pixelMetric(QStyle::PM_LayoutHorizontalSpacing), 6);
    for (auto metric : {QStyle::PM_LayoutLeftMargin, QStyle::PM_LayoutTopMargin,
                        QStyle::PM_LayoutRightMargin, QStyle::PM_LayoutBottomMargin}) {
        // 11 − 4 = 7 for a top-level window and 9 − 4 = 5 for a child; the spacings below are 6 −
        // 4 = 2.
        EXPECT_EQ(style->pixelMetric(metric, nullptr, &window), 7);
        EXPECT_EQ(style->pixelMetric(metric, nullptr, &child), 5);
    }
    EXPECT_EQ(style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing), 2);
    EXPECT_EQ(style->pixelMetric(QStyle::PM_LayoutVerticalSpacing), 2);
}

TEST_F(CvAppStyleTest, HorizontalHandleHasThePicturesSizeAndMovesAlongTheFreeLength)
{
    const QRect area(10, 5, 212, 30);
    for (int value : {0, 37, 100}) {
        const QStyleOptionSlider option = sliderOption(Qt::Horizontal, value, area);
        const QRect handle
            = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle);
        EXPECT_EQ(handle.size(), QSize(12, 20));
        // The free length is 212 − 12 = 200 pixels; for value 37 that gives 74, so x is 10 + 74 =
        // 84.
        EXPECT_EQ(handle.x(), 10 + QStyle::sliderPositionFromValue(0, 100, value, 200)) << value;
        EXPECT_EQ(handle.y(), 5 + style->pixelMetric(QStyle::PM_SliderTickmarkOffset, &option));
    }
    const QStyleOptionSlider atMinimum = sliderOption(Qt::Horizontal, 0, area);
    EXPECT_EQ(style->subControlRect(QStyle::CC_Slider, &atMinimum, QStyle::SC_SliderHandle).x(),
              10);
}

TEST_F(CvAppStyleTest, VerticalHandleUsesTheVerticalPictureTheOtherWayRound)
{
    const QStyleOptionSlider option = sliderOption(Qt::Vertical, 50, QRect(0, 0, 30, 112));
    // Standing up, the picture's 20-pixel width becomes the thickness and its 12-pixel height
    // becomes the length.
    EXPECT_EQ(style->pixelMetric(QStyle::PM_SliderThickness, &option), 20);
    EXPECT_EQ(style->pixelMetric(QStyle::PM_SliderLength, &option), 12);
    const QRect handle = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle);
    EXPECT_EQ(handle.size(), QSize(20, 12));
    // The free length is 112 − 12 = 100, so value 50 of 100 puts the handle at y 50.
    EXPECT_EQ(handle.y(), 50);
    // Without a slider option the metric is the base style's.
    EXPECT_EQ(style->pixelMetric(QStyle::PM_SliderLength),
              fusion->pixelMetric(QStyle::PM_SliderLength));
}

TEST_F(CvAppStyleTest, HintsOfTheStyle)
{
    EXPECT_EQ(style->styleHint(QStyle::SH_ToolButton_PopupDelay),
              fusion->styleHint(QStyle::SH_ToolButton_PopupDelay) / 2);
    // 5 is Qt::LeftButton (1) combined with Qt::MiddleButton (4), the two buttons that the last
    // test clicks with.
    EXPECT_EQ(style->styleHint(QStyle::SH_Slider_AbsoluteSetButtons), 5);
    // With no option given the colour is 0; with an option it is the palette's active Text colour.
    EXPECT_EQ(style->styleHint(QStyle::SH_GroupBox_TextLabelColor), 0);
    QStyleOption option;
    option.palette.setColor(QPalette::Active, QPalette::Text, QColor(1, 2, 3));
    option.palette.setCurrentColorGroup(QPalette::Active);
    EXPECT_EQ(QRgb(style->styleHint(QStyle::SH_GroupBox_TextLabelColor, &option)), qRgb(1, 2, 3));
}

TEST_F(CvAppStyleTest, PolishedWidgetsShowToolTipsWhileInactive)
{
    QWidget widget;
    style->polish(&widget);
    EXPECT_TRUE(widget.testAttribute(Qt::WA_AlwaysShowToolTips));
}

TEST_F(CvAppStyleTest, PolishedMenusAreWatchedForTheTipWindow)
{
    // The subclass only makes QObject::receivers public so that the connections made by polish can
    // be counted.
    struct CountingMenu : QMenu
    {
        using QObject::receivers;
    } menu;
    const int before = menu.receivers(SIGNAL(aboutToShow()));
    style->polish(&menu);
    // Polishing adds exactly one aboutToShow receiver and one aboutToHide receiver.
    EXPECT_EQ(menu.receivers(SIGNAL(aboutToShow())), before + 1);
    EXPECT_EQ(menu.receivers(SIGNAL(aboutToHide())), 1);
}

TEST_F(CvAppStyleTest, LeftAndMiddleClicksOnTheGrooveJumpTheHandle)
{
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton}) {
        QSlider slider(Qt::Horizontal);
        slider.setStyle(style.get());
        slider.setRange(0, 100);
        slider.resize(212, 30);
        slider.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
        // The handle's centre lands on the click: x = 6 + position over 200 free pixels.
        QTest::mouseClick(&slider, button, {}, QPoint(6 + 150, 15));
        // 150 of the 200 free pixels is 75 on a 0–100 range; the tolerance of 1 allows for
        // rounding.
        EXPECT_NEAR(slider.value(), 75, 1) << int(button);
    }
}

} // namespace
