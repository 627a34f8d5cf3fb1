#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QString>

/// An input widget of class W whose value of type T lives in the settings store.
///
/// The value is read when the widget is built and written back by the destructor only while
/// `saveOnDestroy` is set; editing never writes. The settings key is "group/label" with every
/// blank and hyphen removed ("EdgeDetectionOptions" + "Number of Edges" gives
/// "EdgeDetectionOptions/NumberofEdges"); it is also the widget's object name. A missing key
/// yields the default; a stored value that does not convert to T yields 0, false or the empty
/// string. Nothing about the store's status is reported.
///
/// Instantiated for (QComboBox, QString), (QSlider, int), (QSpinBox, int), (QRadioButton, bool)
/// and (QCheckBox, bool). The widget is created without a parent; sliders and spin boxes start
/// with the range collapsed onto the stored value until the owner sets the real range. Check
/// boxes and radio buttons show the label as their text.
///
/// GUI thread only. Each widget owns its settings object, opened on the organisation and
/// application names registered before any widget exists.
template<class W, class T> class PersistentWidget : public W
{
public:
    PersistentWidget(const QString &label, const QString &group, const T &defaultValue,
                     bool saveOnDestroy);
    ~PersistentWidget() override;

    /// Read only by the destructor: set it (at any time before destruction) to have the current
    /// value written once when the widget goes.
    bool saveOnDestroy;

private:
    void applyValue(const T &value);
    T currentValue() const;
    void saveValue();

    QSettings settings;
    QString label;
    QString key;
};

using PersistentComboBox = PersistentWidget<QComboBox, QString>;
using PersistentSlider = PersistentWidget<QSlider, int>;
using PersistentSpinBox = PersistentWidget<QSpinBox, int>;
using PersistentRadioButton = PersistentWidget<QRadioButton, bool>;
using PersistentCheckBox = PersistentWidget<QCheckBox, bool>;

extern template class PersistentWidget<QComboBox, QString>;
extern template class PersistentWidget<QSlider, int>;
extern template class PersistentWidget<QSpinBox, int>;
extern template class PersistentWidget<QRadioButton, bool>;
extern template class PersistentWidget<QCheckBox, bool>;
