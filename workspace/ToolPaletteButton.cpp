#include "workspace/ToolPaletteButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {

/// The arrow: a small right-angled triangle in the bottom-right corner.
constexpr int kArrowSide = 5;
constexpr int kArrowInset = 2;

} // namespace

ToolPaletteButton::ToolPaletteButton(QWidget *parent) : QToolButton(parent) { }

bool ToolPaletteButton::showsMenuArrow() const
{
    return actions().size() > 1;
}

void ToolPaletteButton::paintEvent(QPaintEvent *)
{
    // The style would mark any button with actions as one with a menu; a single action is the
    // button's own tool, so the marking is left to the arrow below.
    QStylePainter stylePainter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.features &= ~QStyleOptionToolButton::HasMenu;
    stylePainter.drawComplexControl(QStyle::CC_ToolButton, option);
    stylePainter.end();
    if (!showsMenuArrow())
        return;
    const qreal right = width() - kArrowInset;
    const qreal bottom = height() - kArrowInset;
    QPainterPath arrow;
    arrow.moveTo(right, bottom - kArrowSide);
    arrow.lineTo(right, bottom);
    arrow.lineTo(right - kArrowSide, bottom);
    arrow.closeSubpath();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(
        arrow,
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
}
