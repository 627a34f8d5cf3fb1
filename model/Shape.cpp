/*
 * Gives each shape its own PixelState and builds the mask raster only while none is cached.
 */
#include "model/Shape.h"

#include "model/PixelState.h"

#include <QImage>

Shape::Shape() : pixelState_(new PixelState) { }

Shape::~Shape()
{
    delete pixelState_;
}

QImage *Shape::maskImage(QPen pen, QBrush brush)
{
    if (pixelState_->raster() == nullptr)
        pixelState_->build(this, pen, brush);
    return pixelState_->raster();
}
