#pragma once

#include <QMetaType>
#include <QPointF>

/// A point in image coordinates: pixels of the full-resolution source image, in doubles, with
/// the origin at the image's top-left corner. A plain value; any thread.
struct ImagePointF
{
    double x = 0.0;
    double y = 0.0;

    ImagePointF() = default;
    ImagePointF(double px, double py) : x(px), y(py) { }

    /// (floor(x), floor(y)).
    ImagePointF floored() const;
    QPointF toPointF() const { return QPointF(x, y); }

    bool operator==(const ImagePointF &other) const { return x == other.x && y == other.y; }
    bool operator!=(const ImagePointF &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(ImagePointF)
