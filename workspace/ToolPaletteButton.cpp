#include "workspace/ToolPaletteButton.h"

#include <QPainter>
#include <QPainterPath>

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

void ToolPaletteButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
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
