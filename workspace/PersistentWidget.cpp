#include "workspace/PersistentWidget.h"

#include <QRegularExpression>
#include <QVariant>
#include <type_traits>

namespace {

/// Blanks and hyphens are dropped from the whole key, group included; slashes stay and make
/// the settings groups.
QString settingsKey(const QString &group, const QString &label)
{
    static const QRegularExpression blanksAndHyphens(QStringLiteral("[ -]"));
    QString key = group + QLatin1Char('/') + label;
    key.remove(blanksAndHyphens);
    return key;
}

/// A stored value of type T is taken as it is; anything else goes through QVariant's own
/// conversion, whose failure gives 0, false or the empty string.
template<class T> T storedValue(const QVariant &stored)
{
    if constexpr (std::is_same_v<T, QString>)
        return stored.toString();
    else if constexpr (std::is_same_v<T, int>)
        return stored.toInt();
    else
        return stored.toBool();
}

} // namespace

template<class W, class T>
PersistentWidget<W, T>::PersistentWidget(const QString &label, const QString &group,
                                         const T &defaultValue, bool saveOnDestroy)
    : W(nullptr), saveOnDestroy(saveOnDestroy), label(label), key(settingsKey(group, label))
{
    if constexpr (std::is_base_of_v<QAbstractButton, W>)
        W::setText(label);
    applyValue(storedValue<T>(settings.value(key, QVariant::fromValue(defaultValue))));
    W::setObjectName(key);
}

template<class W, class T> PersistentWidget<W, T>::~PersistentWidget()
{
    if (saveOnDestroy)
        saveValue();
}

template<class W, class T> void PersistentWidget<W, T>::applyValue(const T &value)
{
    if constexpr (std::is_same_v<W, QComboBox>) {
        W::insertItem(0, value);
        W::setCurrentIndex(W::findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
    } else if constexpr (std::is_same_v<T, int>) {
        // The collapsed range keeps the widget's built-in default range from clipping the value;
        // the owner's range then clamps it.
        W::setRange(value, value);
        W::setValue(value);
    } else {
        W::setChecked(value);
    }
}

template<class W, class T> T PersistentWidget<W, T>::currentValue() const
{
    if constexpr (std::is_same_v<W, QComboBox>)
        return W::currentText();
    else if constexpr (std::is_same_v<T, int>)
        return W::value();
    else
        return W::isChecked();
}

template<class W, class T> void PersistentWidget<W, T>::saveValue()
{
    settings.setValue(key, QVariant::fromValue(currentValue()));
}

template class PersistentWidget<QComboBox, QString>;
template class PersistentWidget<QSlider, int>;
template class PersistentWidget<QSpinBox, int>;
template class PersistentWidget<QRadioButton, bool>;
template class PersistentWidget<QCheckBox, bool>;
