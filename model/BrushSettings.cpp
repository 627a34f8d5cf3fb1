/*
 * Keeps a file-wide pointer to the most recently constructed settings panel and forwards the
 * static size, strength and slider queries to it, falling back to the defaults when none exists.
 * Pen pressure and its in-force flag are separate file-scope values that any caller sets and
 * reads, unrelated to that pointer.
 */
#include "model/BrushSettings.h"

namespace {

BrushSettings *registered = nullptr;
double lastPressureFactor = 0.0;
bool pressureInForce = false;

} // namespace

BrushSettings::BrushSettings()
{
    registered = this;
}

BrushSettings::~BrushSettings()
{
    // Only the registered object clears the pointer, so destroying an older panel after a newer
    // one was made leaves the newer one registered.
    if (registered == this)
        registered = nullptr;
}

int BrushSettings::brushSize()
{
    return registered != nullptr ? registered->size() : defaultSize;
}

int BrushSettings::brushStrength()
{
    return registered != nullptr ? registered->strength() : defaultStrength;
}

void BrushSettings::setBrushSize(int size)
{
    if (registered != nullptr)
        registered->applySize(size);
}

bool BrushSettings::sizeSliderPressed()
{
    return registered != nullptr && registered->sliderPressed();
}

bool BrushSettings::sliderPressed() const
{
    return false;
}

double BrushSettings::pressureFactor()
{
    return lastPressureFactor;
}

void BrushSettings::setPressureFactor(double factor)
{
    lastPressureFactor = factor;
}

bool BrushSettings::pressureActive()
{
    return pressureInForce;
}

void BrushSettings::setPressureActive(bool active)
{
    pressureInForce = active;
}
