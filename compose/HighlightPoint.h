#pragma once

#include <QList>
#include <QMetaType>
#include <QPointF>

/// One dab of the highlight brush.
///
/// A plain value; lists of dabs travel as QList<HighlightPoint> in painting order (signals and
/// queued connections included: both are declared metatypes).
struct HighlightPoint
{
    /// Centre of the dab in the cut-out image's pixel coordinates.
    QPointF pos;
    /// Radius of the dab in pixels (the brush offers 2 .. 25).
    int size = 0;
    /// Peak opacity of the dab, 0 .. 255 (the brush offers 10 .. 80).
    int intensity = 0;
};

Q_DECLARE_METATYPE(HighlightPoint)
Q_DECLARE_METATYPE(QList<HighlightPoint>)
