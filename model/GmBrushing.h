#pragma once

#include "model/Brushing.h"

#include <QObject>

/// The stroke object the brush tools make: a `Brushing` that belongs to the document model's list
/// of strokes (which the canvas paints) for exactly as long as it exists. The brush tool owns it
/// while it is painted; the select command that carries it deletes it. GUI thread only.
class GmBrushing : public QObject
{
    Q_OBJECT

public:
    /// A cleared stroke in `colour`, appended to the model's strokes.
    explicit GmBrushing(const QColor &colour);
    /// Leaves the model's strokes, then the stroke repaints its area.
    ~GmBrushing() override;

    Brushing &brushing() { return brushing_; }
    const Brushing &brushing() const { return brushing_; }

private:
    Brushing brushing_;
};
