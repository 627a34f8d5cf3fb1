#pragma once

#include "compose/HighlightPoint.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>

/// Every input of the final product picture, as one plain value.
///
/// Copies are cheap (the images and the list are implicitly shared), so the composition document
/// hands the final-image thread a copy of its own. All offsets are the position of an image's
/// top-left corner measured from the canvas centre, in canvas pixels; the pipeline adds
/// `canvasCentre` to each before painting.
struct CompositionSettings
{
    /// Half the canvas width and half the canvas height; set together with `canvasRect`.
    QPointF canvasCentre;
    /// The canvas rectangle in scene coordinates (centred on the scene origin).
    QRectF canvasRect;
    /// Target size of the JPEG file, in kilobytes (1024 bytes).
    int maxFileSize = 0;
    /// The background picture, painted unscaled at the canvas's top-left corner.
    QImage background;
    /// The cut-out as its canvas item renders it (scaled and turned already).
    QImage cutout;
    /// The cut-out with the highlight's colour change everywhere and every alpha 0; the
    /// highlight dabs reveal it.
    QImage fullyHighlitImage;
    QPointF cutoutOffset;
    QImage shadow;
    QPointF shadowOffset;
    QImage logo;
    QPointF logoOffset;
    /// Sigma of the unsharp mask applied to the cut-out; 0 means no sharpening.
    int sharpenValue = 0;
    /// Sigma of the Gaussian blur applied to the background; 0 means no blur.
    int compressBackground = 0;
    /// Where the user painted highlights, in painting order.
    QList<HighlightPoint> highlightPoints;
};
