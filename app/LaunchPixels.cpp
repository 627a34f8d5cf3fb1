/*
 * Sizes the zero-filled buffer at width x height x four bytes.
 */
#include "app/LaunchPixels.h"

LaunchPixels::LaunchPixels(int width, int height)
    : width_(width), height_(height),
      bytes_(std::size_t(width) * std::size_t(height) * bytesPerPixel)
{
}
