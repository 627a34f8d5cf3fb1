/*
 * Wraps a horizontal QSlider in a zero-margin row and can add two repeating tool buttons around
 * it, whose clicks are emitted again as nudge requests for the owner to act on.
 */
#include "workspace/Slider.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QSlider>
#include <QToolButton>

namespace {

QToolButton *nudgeButton(const QIcon &icon)
{
    auto *button = new QToolButton;
    button->setIcon(icon);
    button->setAutoRaise(true);
    // Auto-repeat makes a held button emit clicked again and again, one nudge per repeat.
    button->setAutoRepeat(true);
    return button;
}

} // namespace

Slider::Slider(QWidget *parent)
    : QWidget(parent), inner(new QSlider(Qt::Horizontal)), layout(new QHBoxLayout(this))
{
    layout->setObjectName(QStringLiteral("Slider::layout_"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inner, 1);
}

void Slider::addNudgeButtons(const QIcon &downIcon, const QIcon &upIcon)
{
    downButton = nudgeButton(downIcon);
    connect(downButton, &QToolButton::clicked, this, &Slider::nudgeDown);
    layout->insertWidget(0, downButton);
    upButton = nudgeButton(upIcon);
    connect(upButton, &QToolButton::clicked, this, &Slider::nudgeUp);
    // Index 2 is after the slider, which the down button has just moved to index 1.
    layout->insertWidget(2, upButton);
}

void Slider::nudgeUp()
{
    emit requestNudgeUp();
}

void Slider::nudgeDown()
{
    emit requestNudgeDown();
}
