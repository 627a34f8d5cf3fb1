#pragma once

#include <QBrush>
#include <QPen>

class QImage;
class Shape;

/// The raster cache of a shape: an 8-bit indexed image in working pixels whose colour table has
/// at least `minimumColours` entries; value 1 marks the shape, 0 the rest, and its offset is the
/// position of its top-left pixel. Owns the raster. GUI thread only.
class PixelState
{
public:
    /// The engine reads status-sized tables: nine entries cover the values 0 to 8.
    static constexpr int minimumColours = 9;

    PixelState() = default;
    virtual ~PixelState();
    PixelState(const PixelState &) = delete;
    PixelState &operator=(const PixelState &) = delete;

    /// Replaces the raster by `shape`'s rasterisation, with its colour table extended to
    /// `minimumColours` entries when shorter.
    void build(Shape *shape, QPen pen, QBrush brush);
    /// The raster, null until built (or when the shape has none).
    QImage *raster() const { return raster_; }

private:
    QImage *raster_ = nullptr;
};
