/*
 * Builds a grid of named integer parameter rows, each a caption, a slider and a persistent spin
 * box kept equal, and keeps the spin boxes in rows by name. Later lookups find a row's other
 * widgets from the spin box's position in the grid layout, which relies on each row's three
 * widgets having been added consecutively.
 */
#include "workspace/ParameterStack.h"

#include "workspace/PersistentWidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>

ParameterStack::ParameterStack(int orientation, int style)
    : orientation(orientation), style(style), grid(new QGridLayout(this))
{
    grid->setContentsMargins(0, 0, 0, 0);
}

bool ParameterStack::addParameter(const QString &name, const QString &caption, int minimum,
                                  int maximum, int defaultValue, const QString &unit,
                                  QObject *receiver, const char *slot, bool saveOnDestroy)
{
    // A missing name yields null from QMap::value, so only an existing row refuses the add.
    if (rows.value(name) != nullptr)
        return false;

    auto *label = new QLabel(caption);
    // The spin box reads its stored value under the current group, so group must be set before
    // this call.
    auto *spinBox = new PersistentSpinBox(name, group, defaultValue, saveOnDestroy);
    spinBox->setRange(minimum, maximum);
    spinBox->setSuffix(unit);
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(minimum, maximum);
    // Seeded after the spin box's range has clamped its stored value.
    slider->setValue(spinBox->value());
    // Both directions are connected; setValue with an unchanged value emits nothing, which ends
    // each round trip.
    connect(slider, &QSlider::valueChanged, spinBox, &QSpinBox::setValue);
    connect(spinBox, &QSpinBox::valueChanged, slider, &QSlider::setValue);

    // Example with column 0: SliderBetween puts caption, slider and spin box in columns 0, 1 and
    // 2; otherwise the order is caption, spin box, slider.
    const int sliderColumn = (style & SliderBetween) ? column + 1 : column + 2;
    const int spinColumn = (style & SliderBetween) ? column + 2 : column + 1;
    grid->addWidget(label, row, column);
    grid->setColumnMinimumWidth(column, label->sizeHint().width() + captionMargin);
    // Widgets are added in layout order, so that a row's indices are consecutive.
    if (style & SliderBetween) {
        grid->addWidget(slider, row, sliderColumn);
        grid->addWidget(spinBox, row, spinColumn);
    } else {
        grid->addWidget(spinBox, row, spinColumn);
        grid->addWidget(slider, row, sliderColumn);
    }
    grid->setColumnStretch(sliderColumn, 1);
    spinBox->show();

    rows.insert(name, spinBox);
    connectParameter(name, receiver, slot);
    if (orientation == Horizontal) {
        // Horizontal rows share grid row 0, so the second parameter starts at column 3.
        column += 3;
    } else {
        ++row;
        column = 0;
    }
    return true;
}

bool ParameterStack::connectParameter(const QString &name, QObject *receiver, const char *slot)
{
    QSpinBox *spinBox = rows.value(name);
    if (spinBox == nullptr)
        return false;
    if (receiver != nullptr && slot != nullptr)
        connect(spinBox, SIGNAL(valueChanged(int)), receiver, slot);
    return true;
}

bool ParameterStack::rowWidgets(const QString &name, QList<int> &indices) const
{
    QSpinBox *spinBox = rows.value(name);
    if (spinBox == nullptr)
        return false;
    const int spinIndex = grid->indexOf(spinBox);
    if (spinIndex < 0)
        return false;
    // Example: with the spin box at index 5, SliderBetween gives 3, 4, 5; otherwise the result is
    // 4, 5, 6, with the slider last.
    if (style & SliderBetween)
        indices << spinIndex - 2 << spinIndex - 1 << spinIndex;
    else
        indices << spinIndex - 1 << spinIndex << spinIndex + 1;
    return true;
}

bool ParameterStack::setParameterHelp(const QString &name, const QString &toolTip,
                                      const QString &whatsThis)
{
    QList<int> indices;
    if (!rowWidgets(name, indices))
        return false;
    for (int index : std::as_const(indices)) {
        QWidget *widget = grid->itemAt(index)->widget();
        widget->setToolTip(toolTip);
        widget->setWhatsThis(whatsThis);
    }
    return true;
}
