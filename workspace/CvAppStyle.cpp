/*
 * Adjusts the wrapped platform style so that sliders are measured and drawn from a handle picture,
 * layout margins and spacings shrink, a few style hints change, and polished widgets always show
 * tool tips. pixelMetric takes the handle's thickness and length from the picture's size.
 * subControlRect places a rectangle of that size along the groove. drawComplexControl lets the
 * wrapped style draw the slider without its handle, then paints the picture into that rectangle.
 * All three load the picture afresh through handlePicture.
 */
#include "workspace/CvAppStyle.h"

#include "workspace/ShowMenuActionWhatsThis.h"

#include <QMenu>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QWidget>

namespace {

/// The platform's layouts are 4 pixels looser than this program's panels want.
constexpr int layoutTightening = 4;
// styleHint divides the wrapped style's tool-button popup delay by this using integer division, so
// 601 ms becomes 300 ms.
constexpr int popupDelayDivisor = 2;

// qstyleoption_cast gives null for a null or non-slider option; every caller then falls back to
// the wrapped style's answer.
const QStyleOptionSlider *sliderOption(const QStyleOption *option)
{
    return qstyleoption_cast<const QStyleOptionSlider *>(option);
}

// These are the six metrics that pixelMetric reduces by layoutTightening.
bool isLayoutMetric(QStyle::PixelMetric metric)
{
    switch (metric) {
    case QStyle::PM_LayoutLeftMargin:
    case QStyle::PM_LayoutTopMargin:
    case QStyle::PM_LayoutRightMargin:
    case QStyle::PM_LayoutBottomMargin:
    case QStyle::PM_LayoutHorizontalSpacing:
    case QStyle::PM_LayoutVerticalSpacing:
        return true;
    default:
        return false;
    }
}

} // namespace

CvAppStyle::CvAppStyle(QStyle *base) : ProxyStyle(base) { }

QPixmap CvAppStyle::handlePicture(Qt::Orientation orientation)
{
    return QPixmap(orientation == Qt::Horizontal
                       ? QStringLiteral(":/images/slider_handle_horizontal.png")
                       : QStringLiteral(":/images/slider_handle_vertical.png"));
}

void CvAppStyle::polish(QWidget *widget)
{
    widget->setAttribute(Qt::WA_AlwaysShowToolTips);
    // Only menus, found by qobject_cast, are registered with the tip window; every other widget
    // just gets the tool-tip attribute.
    if (auto *menu = qobject_cast<QMenu *>(widget))
        ShowMenuActionWhatsThis::instance()->watchMenu(menu);
}

void CvAppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                    QPainter *painter, const QWidget *widget) const
{
    // The custom path is taken only for a CC_Slider control with a slider option; anything else is
    // drawn entirely by the wrapped style.
    const QStyleOptionSlider *slider = control == CC_Slider ? sliderOption(option) : nullptr;
    if (!slider) {
        ProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The copy clears the handle bit so the wrapped style draws the groove and tick marks but not
    // its own handle. The picture is then painted on top, but only if the caller asked for a
    // handle.
    QStyleOptionSlider withoutHandle(*slider);
    withoutHandle.subControls &= ~SC_SliderHandle;
    ProxyStyle::drawComplexControl(control, &withoutHandle, painter, widget);
    if (slider->subControls & SC_SliderHandle) {
        const QRect handle = subControlRect(control, slider, SC_SliderHandle, widget);
        painter->drawPixmap(handle, handlePicture(slider->orientation));
    }
}

QRect CvAppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                 SubControl subControl, const QWidget *widget) const
{
    const QStyleOptionSlider *slider = control == CC_Slider ? sliderOption(option) : nullptr;
    if (!slider || subControl != SC_SliderHandle)
        return ProxyStyle::subControlRect(control, option, subControl, widget);

    // span is how far the handle can travel. sliderPositionFromValue maps the value into 0..span
    // and honours upsideDown. For example, a horizontal slider 200 wide with a 20-wide picture,
    // range 0..100 and position 50 gives span 180, so x is area.x()+90.
    const int offset = pixelMetric(PM_SliderTickmarkOffset, slider, widget);
    const int thickness = pixelMetric(PM_SliderControlThickness, slider, widget);
    const int length = pixelMetric(PM_SliderLength, slider, widget);
    const QRect area = slider->rect;
    const bool horizontal = slider->orientation == Qt::Horizontal;
    const int span = (horizontal ? area.width() : area.height()) - length;
    const int position = sliderPositionFromValue(slider->minimum, slider->maximum,
                                                 slider->sliderPosition, span, slider->upsideDown);
    if (horizontal)
        return QRect(area.x() + position, area.y() + offset, length, thickness);
    return QRect(area.x() + offset, area.y() + position, thickness, length);
}

int CvAppStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                            const QWidget *widget) const
{
    const QStyleOptionSlider *slider = sliderOption(option);
    // Thickness runs across the groove, so a horizontal slider takes the picture's height; length
    // runs along the groove and takes the picture's width.
    if (slider && (metric == PM_SliderThickness || metric == PM_SliderControlThickness)) {
        const QPixmap picture = handlePicture(slider->orientation);
        return slider->orientation == Qt::Horizontal ? picture.height() : picture.width();
    }
    if (slider && metric == PM_SliderLength) {
        const QPixmap picture = handlePicture(slider->orientation);
        return slider->orientation == Qt::Horizontal ? picture.width() : picture.height();
    }
    if (isLayoutMetric(metric))
        return ProxyStyle::pixelMetric(metric, option, widget) - layoutTightening;
    return ProxyStyle::pixelMetric(metric, option, widget);
}

int CvAppStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                          QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_GroupBox_TextLabelColor:
        // Without an option there is no palette to read, so the hint is 0. Otherwise the result is
        // the RGB of the Text colour in the option's current colour group.
        if (!option)
            return 0;
        return int(
            option->palette.color(option->palette.currentColorGroup(), QPalette::Text).rgb());
    case SH_ToolButton_PopupDelay:
        return ProxyStyle::styleHint(hint, option, widget, returnData) / popupDelayDivisor;
    case SH_Slider_AbsoluteSetButtons:
        return int(Qt::LeftButton | Qt::MiddleButton);
    default:
        return ProxyStyle::styleHint(hint, option, widget, returnData);
    }
}
