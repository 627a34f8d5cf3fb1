#pragma once

#include <QColor>
#include <QObject>
#include <QString>

/// A colour setting with a name: a default fixed by its creator and a current colour that, when
/// it persists, is read from the application's settings store at construction and written back
/// at destruction under "Colors/" + the key name (a QColor in the store's variant form).
///
/// The current colour never changes during the object's life. GUI thread only; the settings
/// store is the default-constructed QSettings of the application.
class GmColor : public QObject
{
    Q_OBJECT

public:
    /// Whether the colour lives in the settings store.
    enum Persist { NotPersistent = 0, Persistent = 1 };

    /// `description` empty means the key name. With persist 1 the current colour is the stored
    /// one (the default when nothing valid is stored); otherwise it is the default.
    GmColor(const QString &keyName, const QString &description, int persist,
            const QColor &defaultColor, QObject *parent = nullptr);
    /// With persist 1, writes the current colour under "Colors/" + the key name.
    ~GmColor() override;

    QColor color() const { return current_; }
    QColor defaultColor() const { return default_; }
    QString keyName() const { return keyName_; }
    QString description() const { return description_; }
    int persist() const { return persist_; }

    /// The settings key of a colour with the key name `keyName`.
    static QString settingsKey(const QString &keyName);

private:
    QColor current_;
    QColor default_;
    QString keyName_;
    QString description_;
    int persist_;
};
