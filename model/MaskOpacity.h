#pragma once

#include <QObject>

/// The mask-opacity setting of the view options panel, as the status display reads it.
///
/// The panel (a widget, outside the model) makes one implementation while it exists; making it
/// registers it as `current()` and destroying it unregisters it. The implementation emits
/// `changed` whenever the slider's value changes.
///
/// GUI thread only.
class MaskOpacity : public QObject
{
    Q_OBJECT

public:
    /// The opacity the status display uses when no panel exists.
    static constexpr double defaultFraction = 0.5;

    /// The registered setting, or null while no panel exists.
    static MaskOpacity *current();
    /// The slider's position within its range, (value - minimum) / (maximum - minimum), 0 to 1;
    /// `defaultFraction` when no panel exists.
    static double currentFraction();

    ~MaskOpacity() override;

    /// The slider's position within its range, 0 to 1.
    virtual double fraction() const = 0;

signals:
    /// The slider's value changed to `value` (in the slider's own range).
    void changed(int value);

protected:
    explicit MaskOpacity(QObject *parent = nullptr);
};
