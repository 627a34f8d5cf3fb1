/*
 * Turns an engine session's outlines into polylines scaled from working pixels to image
 * coordinates, keeping each one's bounding box and the union of all of them. Drawing skips every
 * segment whose box does not meet the exposed area. build always starts from empty, so calling it
 * again replaces the list.
 */
#include "model/SegmentList.h"

#include "model/GmModel.h"

#include <QPainter>

#include <algorithm>

namespace {

// Negative size marks no bounds; hasArea rejects it, so the first segment replaces it instead of
// being joined to it.
const QRectF emptyBounds(0, 0, -1, -1);

bool hasArea(const QRectF &rect)
{
    return rect.width() > 0 && rect.height() > 0;
}

// Takes the outermost edges of both boxes, so a box of zero width or height still widens the
// result.
QRectF unionByEdges(const QRectF &a, const QRectF &b)
{
    const double left = std::min(a.left(), b.left());
    const double top = std::min(a.top(), b.top());
    const double right = std::max(a.right(), b.right());
    const double bottom = std::max(a.bottom(), b.bottom());
    return QRectF(left, top, right - left, bottom - top);
}

SegmentList::Segment segmentOf(const NyOutline &outline, float resolution)
{
    SegmentList::Segment segment;
    // Without points the default segment is returned: an empty polyline and zero bounds.
    if (outline.points == nullptr || outline.count <= 0)
        return segment;
    segment.polyline.reserve(outline.count);
    // Extremes start at the first point rather than at 0, so outlines far from the origin get
    // tight boxes.
    float left = outline.points[0] * resolution;
    float top = outline.points[1] * resolution;
    float right = left;
    float bottom = top;
    for (int i = 0; i < outline.count; ++i) {
        // Coordinates are stored interleaved x, y; e.g. stored (3, 4) at resolution 2 becomes (6,
        // 8).
        const float x = outline.points[2 * i] * resolution;
        const float y = outline.points[2 * i + 1] * resolution;
        segment.polyline.append(QPointF(x, y));
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    segment.bounds = QRectF(left, top, double(right) - left, double(bottom) - top);
    return segment;
}

// Overlapping or touching, for rectangles of non-negative size.
bool meets(const QRectF &a, const QRectF &b)
{
    // A negative size, as in the empty marker, never meets anything.
    if (a.width() < 0 || a.height() < 0 || b.width() < 0 || b.height() < 0)
        return false;
    // Uses <= so boxes that only touch at an edge or corner still count as meeting.
    return std::max(a.left(), b.left()) <= std::min(a.right(), b.right())
        && std::max(a.top(), b.top()) <= std::min(a.bottom(), b.bottom());
}

} // namespace

SegmentList::SegmentList() : bounds_(emptyBounds) { }

void SegmentList::build(const NySession *session)
{
    segments_.clear();
    bounds_ = emptyBounds;
    if (session == nullptr || session->outlines == nullptr)
        return;
    const float resolution = float(GmModel::instance().workingResolution());
    for (int i = 0; i < session->outlineCount; ++i) {
        const Segment segment = segmentOf(session->outlines[i], resolution);
        segments_.append(segment);
        bounds_ = hasArea(bounds_) ? unionByEdges(bounds_, segment.bounds) : segment.bounds;
    }
}

void SegmentList::drawIntersecting(QPainter *painter, const ImageRectF &exposed) const
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF area = exposed.toRectF();
    for (const Segment &segment : segments_)
        if (meets(segment.bounds, area))
            painter->drawPolyline(segment.polyline);
}
