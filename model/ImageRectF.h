#pragma once

#include "model/ImageRect.h"

#include <QMetaType>
#include <QRectF>

/// A rectangle in image coordinates (see ImagePointF): top-left corner x, y and size width,
/// height, in doubles. The default value (-1, -1, 0, 0) stands for "no rectangle" wherever one is
/// optional (for example "the whole image").
///
/// Every scaling transforms the left/top and the right/bottom edges and takes the new size as the
/// difference of the transformed edges; no size is scaled directly. Pure operations on a plain
/// value; any thread.
struct ImageRectF
{
    double x = -1.0;
    double y = -1.0;
    double width = 0.0;
    double height = 0.0;

    ImageRectF() = default;
    ImageRectF(double rx, double ry, double rwidth, double rheight)
        : x(rx), y(ry), width(rwidth), height(rheight)
    {
    }

    /// True for the "no rectangle" value (-1, -1, 0, 0).
    bool isNone() const;

    /// Outward to whole pixels: left and top rounded down, right and bottom rounded up.
    void alignToPixels();
    ImageRectF alignedToPixels() const;

    /// Grown by `margin` on every side (a negative margin shrinks).
    void adjust(double margin);
    ImageRectF adjusted(double margin) const;

    /// Every edge multiplied by `factor`.
    ImageRectF scaled(double factor) const;
    /// Every edge multiplied by 1 / `factor` (the reciprocal taken once).
    ImageRectF scaledDown(double factor) const;

    /// Each of x, y, width and height rounded half up (roundHalfUp), separately.
    ImageRect toRect() const;

    QRectF toRectF() const { return QRectF(x, y, width, height); }

    /// Workspace rectangle to image rectangle at working resolution `resolution` (1, 2, 4 or 8):
    /// scaled by it.
    static ImageRectF workspaceToImage(const ImageRectF &rect, int resolution);
    /// Image rectangle to workspace rectangle: scaledDown by the working resolution.
    static ImageRectF imageToWorkspace(const ImageRectF &rect, int resolution);

    bool operator==(const ImageRectF &other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
    bool operator!=(const ImageRectF &other) const { return !(*this == other); }
};

/// The rectangle of the displayed-image-area notifications; the same type.
using GRectF = ImageRectF;

Q_DECLARE_METATYPE(ImageRectF)
