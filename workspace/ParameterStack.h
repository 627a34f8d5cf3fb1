#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class QGridLayout;
class QObject;
class QSpinBox;

/// A widget that lays out named integer parameters, each as a row of caption, horizontal slider
/// and persistent spin box kept in step, and finds a row's widgets by name afterwards (to read
/// the value, set help texts on the whole row, or enable and disable it).
///
/// Each spin box keeps its value in the settings store under `group` + "/" + name (blanks and
/// hyphens removed; see PersistentWidget); set `group` before adding rows. A stored value outside
/// a row's range is clamped to it. The row's widgets are children of the stack and die with it.
///
/// GUI thread only.
class ParameterStack : public QWidget
{
public:
    /// Where the next parameter goes: below the last one, or beside it in the same grid row.
    enum Orientation { Vertical = 0, Horizontal = 1 };
    /// Style flags. `SliderBetween` places the slider between caption and spin box; without it
    /// the slider follows the spin box. `SunkenSeparators` is accepted and draws nothing.
    enum StyleFlag { SliderBetween = 0x8, SunkenSeparators = 0x100 };

    ParameterStack(int orientation, int style);

    /// Adds a row named `name`: the caption, a slider and a spin box over `minimum`..`maximum`
    /// starting at the stored value (else `defaultValue`), with `unit` as the spin box's suffix.
    /// The spin box writes its value back when destroyed while `saveOnDestroy` is set. Connects
    /// the row to `receiver`'s `slot` as `connectParameter` does. False, changing nothing, when
    /// `name` already has a row.
    bool addParameter(const QString &name, const QString &caption, int minimum, int maximum,
                      int defaultValue, const QString &unit, QObject *receiver, const char *slot,
                      bool saveOnDestroy);
    /// Connects the row's spin box valueChanged(int) to `receiver`'s `slot` (a SLOT() signature).
    /// True without connecting when either is null; false when `name` has no row.
    bool connectParameter(const QString &name, QObject *receiver, const char *slot);
    /// Sets the tool tip and What's This help of every widget of the row; false when `name` has
    /// no row.
    bool setParameterHelp(const QString &name, const QString &toolTip, const QString &whatsThis);
    /// Appends the layout indices of the row's caption, slider and spin box (in layout order) to
    /// `indices`; false when `name` has no row.
    bool rowWidgets(const QString &name, QList<int> &indices) const;

    QGridLayout *gridLayout() const { return grid; }

    /// The settings group of rows added from now on.
    QString group;
    /// The spin box of each row by name; the owner reads values through it.
    QMap<QString, QSpinBox *> rows;

private:
    static constexpr int captionMargin = 50;

    int orientation;
    int style;
    QGridLayout *grid;
    int row = 0;
    int column = 0;
};
