#pragma once

#include "compose/HighlightPoint.h"

#include <QImage>
#include <QList>

class QPainter;

/// The painting of highlight dabs, shared by the highlight brush and the final-image pipeline.
///
/// The highlight layer is the cut-out with the highlight's colour change applied everywhere; its
/// alpha channel holds how much of it shows over the cut-out (0 where nothing is painted). Dabs
/// raise that alpha in soft circular spots. All routines are pure functions of their arguments
/// and work on QImages only, so any thread may call them (one thread per image at a time).
class HighlightPainter
{
public:
    /// Paints one dab with `painter` (over a grey mask): a radial gradient centred at
    /// `point.pos` with radius `point.size`, white with alpha `point.intensity` at the centre
    /// and alpha 0 at the radius, filling the ellipse in the integer rectangle whose left and top
    /// are pos - size - 1 truncated toward zero and whose sides are 2 size + 2, with no pen, in
    /// the painter's composition mode. Over a grey mask this raises each grey value g toward 255
    /// by the gradient's alpha a: g + (255 - g) a / 255.
    static void paintDab(QPainter &painter, const HighlightPoint &point);

    /// Renders the whole dab list from scratch: the layer's alpha becomes the dabs painted in
    /// list order on a black mask of the layer's size (the layer's colours are kept; the layer is
    /// changed in place and comes back as 32-bit ARGB), and the result is `base` with the layer
    /// drawn over it at (0, 0) in the composition mode SourceAtop, so the layer's colour shows in
    /// proportion to its alpha and the base's own alpha stays. With a null layer or a null base
    /// the result is `base` unchanged.
    static QImage renderHighlights(const QList<HighlightPoint> &points, const QImage &base,
                                   QImage &layer);

    /// Adds one dab to a layer whose alpha already holds the earlier dabs and renders the result
    /// as renderHighlights() does. Adding the dabs of a list one by one this way gives the same
    /// layer and the same result as rendering the list at once.
    static QImage addDab(const HighlightPoint &point, const QImage &base, QImage &layer);
};
