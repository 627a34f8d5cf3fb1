/*
 * Floors each coordinate toward negative infinity, so -0.5 becomes -1.
 */
#include "model/ImagePointF.h"

#include <cmath>

ImagePointF ImagePointF::floored() const
{
    return ImagePointF(std::floor(x), std::floor(y));
}
