/*
 * Reads two boolean switches from the settings store and builds the option colours when
 * constructed, and registers the new object as the current instance. The destructor writes both
 * switches back, deletes the colours and unregisters the object. readSwitch accepts a stored bool,
 * the text "true" or "false" in any case, or a whole number. color() searches the colour list by
 * key name.
 */
#include "app/CvAppOptions.h"

#include "app/AppKeys.h"
#include "model/GmColor.h"
#include "model/NamedColors.h"

namespace {

// Set by the constructor and cleared by a destructor only while it still points at that object, so
// destroying an older instance leaves a newer one registered.
CvAppOptions *currentOptions = nullptr;

} // namespace

CvAppOptions::CvAppOptions()
    : persistOptionsKey_(AppKeys::preferencesPrefix + QStringLiteral("PersistOptions"))
    , tabletPressureKey_(AppKeys::preferencesPrefix + QStringLiteral("UseTabletPressure"))
{
    currentOptions = this;
    persistOptions_ = readSwitch(settings_, persistOptionsKey_, false);
    useTabletPressure_ = readSwitch(settings_, tabletPressureKey_, true);
    colors_ = namedcolors::createOptionColors(nullptr);
}

CvAppOptions::~CvAppOptions()
{
    settings_.setValue(persistOptionsKey_, persistOptions_);
    settings_.setValue(tabletPressureKey_, useTabletPressure_);
    qDeleteAll(colors_);
    colors_.clear();
    if (currentOptions == this)
        currentOptions = nullptr;
}

CvAppOptions *CvAppOptions::instance()
{
    return currentOptions;
}

const GmColor *CvAppOptions::color(const QString &key) const
{
    // Linear search in list order; with duplicate key names the first match wins.
    for (const GmColor *color : colors_) {
        if (color->keyName() == key)
            return color;
    }
    return nullptr;
}

bool CvAppOptions::readSwitch(const QSettings &settings, const QString &key, bool fallback)
{
    // The fallback goes in as a bool variant, so an absent key takes the first branch and returns
    // the fallback itself.
    const QVariant stored = settings.value(key, fallback);
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    const QString text = stored.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    // Example: " 2 " trims to "2" and reads true, "0" reads false, and "yes" fails to parse and
    // reads false.
    const long long number = text.toLongLong(&isNumber);
    return isNumber && number != 0;
}
