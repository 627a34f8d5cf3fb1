#pragma once

#include <QList>
#include <QSettings>
#include <QString>

class GmColor;

/// The application's options: two switches and the seven named colours, read from the settings
/// store once when made and written back when destroyed. Nothing changes them during a run.
///
/// - "Preferences/PersistOptions" (default false) and "Preferences/UseTabletPressure" (default
///   true). A stored bool, or the text "true" or "false" (any case), or a whole number (non-zero
///   true) is taken; anything else reads as false.
/// - The colours, owned, in the order and with the defaults of namedcolors::table, each a
///   persistent GmColor under "Colors/" + its name; index them with namedcolors::Index.
///
/// One instance per run (instance()), made by the application object's run step before the main
/// window and deleted by the application object after it. GUI thread only.
class CvAppOptions
{
public:
    CvAppOptions();
    /// Writes both switches, then deletes the colours in order (each writes its own key).
    ~CvAppOptions();
    CvAppOptions(const CvAppOptions &) = delete;
    CvAppOptions &operator=(const CvAppOptions &) = delete;

    /// The current options, or null while none exist.
    static CvAppOptions *instance();

    bool persistOptions() const { return persistOptions_; }
    bool useTabletPressure() const { return useTabletPressure_; }
    /// The seven colours, index 0 to 6 (namedcolors::Index).
    const QList<GmColor *> &colors() const { return colors_; }
    /// The colour with the key name `key`, or null.
    const GmColor *color(const QString &key) const;

private:
    static bool readSwitch(const QSettings &settings, const QString &key, bool fallback);

    QString persistOptionsKey_;
    bool persistOptions_ = false;
    QList<GmColor *> colors_;
    QString tabletPressureKey_;
    bool useTabletPressure_ = true;
    QSettings settings_;
};
