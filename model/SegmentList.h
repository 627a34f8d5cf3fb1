#pragma once

#include "engine/interface/NyEngine.h"
#include "model/ImageRectF.h"

#include <QList>
#include <QPolygonF>
#include <QRectF>

class QPainter;

/// The edge overlay: the outlines of an engine session's analysis as polylines in image
/// coordinates, each with its bounding box, and the union of those boxes.
///
/// A plain value; the list is shared between copies until one of them changes. GUI thread only
/// (it reads the session between commands).
class SegmentList
{
public:
    struct Segment
    {
        QRectF bounds; ///< smallest and largest x and y of the polyline
        QPolygonF polyline; ///< image coordinates
    };

    /// Empty: bounds (0, 0, -1, -1).
    SegmentList();

    /// Replaces the list by the outlines of `session` (working pixels, multiplied by the model's
    /// working resolution in single precision); empty with no session.
    void build(const NySession *session);
    /// Draws, antialiased with the painter's pen, every segment whose bounds meet (overlap or
    /// touch) `exposed`.
    void drawIntersecting(QPainter *painter, const ImageRectF &exposed) const;

    const QList<Segment> &segments() const { return segments_; }
    QRectF bounds() const { return bounds_; }

private:
    QList<Segment> segments_;
    QRectF bounds_;
};
