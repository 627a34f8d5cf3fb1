#include "model/BrushSettings.h"

namespace {

BrushSettings *registered = nullptr;

} // namespace

BrushSettings::BrushSettings()
{
    registered = this;
}

BrushSettings::~BrushSettings()
{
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
