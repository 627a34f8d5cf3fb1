/*
 * Holds a named colour that, when it persists, is loaded from the application's settings store on
 * construction and saved back on destruction, both under the key that settingsKey builds.
 */
#include "model/GmColor.h"

#include <QSettings>
#include <QVariant>

namespace {

const QString colorGroupPrefix = QStringLiteral("Colors/");

} // namespace

GmColor::GmColor(const QString &keyName, const QString &description, int persist,
                 const QColor &defaultColor, QObject *parent)
    : QObject(parent), current_(defaultColor), default_(defaultColor), keyName_(keyName),
      description_(description.isEmpty() ? keyName : description), persist_(persist)
{
    if (persist_ == Persistent) {
        const QVariant stored = QSettings().value(settingsKey(keyName_));
        const QColor storedColor = stored.value<QColor>();
        // Both checks keep the default. A missing key gives an invalid variant, and a stored value
        // that does not convert to a colour gives an invalid QColor.
        if (stored.isValid() && storedColor.isValid())
            current_ = storedColor;
    }
}

GmColor::~GmColor()
{
    if (persist_ == Persistent)
        QSettings().setValue(settingsKey(keyName_), current_);
}

QString GmColor::settingsKey(const QString &keyName)
{
    return colorGroupPrefix + keyName;
}
