/*
 * Keeps one pointer to the most recently constructed setting. Destruction clears it only while it
 * still points at the object being destroyed.
 */
#include "model/MaskOpacity.h"

namespace {

MaskOpacity *registered = nullptr;

} // namespace

MaskOpacity::MaskOpacity(QObject *parent) : QObject(parent)
{
    registered = this;
}

MaskOpacity::~MaskOpacity()
{
    if (registered == this)
        registered = nullptr;
}

MaskOpacity *MaskOpacity::current()
{
    return registered;
}

double MaskOpacity::currentFraction()
{
    return registered != nullptr ? registered->fraction() : defaultFraction;
}
