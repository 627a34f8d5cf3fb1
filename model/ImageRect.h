#pragma once

#include <QRect>

/// An integer rectangle as the engine takes it: left, top, width and height in pixels (width and
/// height are sizes, not right and bottom edges; they may be zero or negative). A plain value.
struct ImageRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    /// The toolkit rectangle with the same left, top, width and height.
    QRect toQRect() const { return QRect(x, y, width, height); }

    bool operator==(const ImageRect &other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
    bool operator!=(const ImageRect &other) const { return !(*this == other); }
};
