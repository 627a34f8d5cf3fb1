/*
 * Holds a shape's raster: build frees the old one, rasterises anew and pads short colour tables to
 * nine entries.
 */
#include "model/PixelState.h"

#include "model/Shape.h"

#include <QImage>

PixelState::~PixelState()
{
    delete raster_;
}

void PixelState::build(Shape *shape, QPen pen, QBrush brush)
{
    delete raster_;
    raster_ = shape->rasterise(pen, brush);
    if (raster_ != nullptr && raster_->colorCount() < minimumColours)
        raster_->setColorCount(minimumColours);
}
