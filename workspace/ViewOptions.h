#pragma once

#include "workspace/PersistentWidget.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class MaskOpacity;

/// The workspace display settings in the main window's status bar: "Show Delete Edges" (whether
/// the canvas draws the segment edges) and the mask "Opacity" slider (26 to 255) with a label in
/// percent. Both are read from the settings store at construction and never written back.
///
/// While the panel lives it is the model's mask-opacity setting (MaskOpacity::current()), so the
/// status display's colours follow the slider. `instance()` is the one panel, null before it
/// exists and after it died. GUI thread only.
class ViewOptions : public QWidget
{
    Q_OBJECT

public:
    static constexpr int opacityMinimum = 26;
    static constexpr int opacityMaximum = 255;
    static constexpr int defaultOpacity = 154;
    static constexpr int layoutSpacing = 10;

    ViewOptions();
    ~ViewOptions() override;

    static ViewOptions *instance();
    /// The check box exists and is checked.
    bool vectorEdgesShown() const;

    /// The main window enables them and the status display reads the slider.
    QSlider *opacitySliderWidget() const { return opacitySlider; }
    QLabel *opacityLabelWidget() const { return opacityLabel; }
    QCheckBox *showEdgesCheckBox() const { return showEdgesBox; }

signals:
    /// The user clicked the check box.
    void modified();
    void showVectorEdges(bool show);
    void opacityChanged(int value);

public slots:
    /// Sets the box (also while disabled) without any signal of the panel.
    void setShowVectorEdges(bool show);
    /// Disabling remembers the box's state and unchecks it; enabling restores the remembered
    /// state. Nothing when the state does not change.
    void setShowVectorEdgesEnabled(bool enabled);

private slots:
    void showVectorEdgesSlot(bool show);
    void updateMaskLabel(int value);

private:
    QHBoxLayout *layout;
    PersistentSlider *opacitySlider;
    PersistentCheckBox *showEdgesBox;
    QLabel *opacityLabel;
    MaskOpacity *maskOpacity;
};
