#pragma once

// The mask pixel pass: writes the cut-out into the target image for the working pixels marked for
// the current request.
//
// Each target pixel maps to working position ((ty + 0.5) / scale[0], (tx + 0.5) / scale[1]).
// Its keep weight K and delete weight E are the bilinear interpolations of the keep and delete
// bits of the four working pixels around that position. A processed pixel becomes
//   keep   (K > 0.99): the source colour with full alpha;
//   delete (E > 0.99): all four samples 0;
//   blend  otherwise: the source colour freed of the background colour, with an alpha estimated
//          from the keep and delete model colours near it (octave pyramids of the class borders)
//          and from the keep and delete distances.
// A target pixel is left as it was when its source alpha is below opacityThreshold x full scale,
// or when its nearest working pixel does not carry maskToDo, or carries maskDone.
//
// Work marks: every working row that the pass leaves behind (the upper row of the target rows'
// footprints moves past it) has its pixels in the region's columns that carry maskToDo gain
// maskDone; the last such row's maskToDo pixels trade maskToDo for maskDone instead. A pixel only
// reads the marks of rows not yet left behind, so the marks are written once the pass is through.
// Clearing them afterwards is the caller's business.
//
// The target rows are shared out in bands of 16 to the worker pool: one worker per processor, but
// no more workers than bands. A worker thread that cannot be started is no failure: the calling
// thread works through the bands with the others. Every pixel depends only on the inputs, so the
// result does not depend on the number of workers.

#include "engine/interface/ArrayUtility.h"
#include "engine/interface/ProgressScope.h"
#include "engine/matting/Colour.h"
#include "engine/matting/GeodesicDistance.h"
#include "engine/matting/MaskFormat.h"

namespace classification {

/// Work mark: the working pixel is to be processed by the running request.
constexpr unsigned char maskToDo = 0x80;
/// Work mark: the working pixel has been processed; its target pixels are left alone.
constexpr unsigned char maskDone = 0x40;

/// The pass's target and source pixels for a format.
template<MaskFormat Format>
using MaskImage = tessel::utility::ColourArray<typename MaskFormatTraits<Format>::Sample>;

/// The model image of the pass from the session's 8-bit working image: the 8-bit format shares it
/// unchanged; the 16-bit formats get a new image with every sample multiplied by the format's
/// widening factor and truncated. Keeps the working image's indices.
template<MaskFormat Format>
MaskImage<Format> widenModelImage(const tessel::utility::ColourArray<unsigned char> &workingImage);

/// Runs the pass over `regionRect` and returns 0.
///
/// - opacityThreshold: source pixels whose alpha is below opacityThreshold x full scale are
///   skipped (the session's value is 1.0).
/// - target, source: full-resolution pixels (written / read), indexed in full-resolution image
///   coordinates (views keeping indices) over one and the same domain. Only target pixels inside
///   the target rectangle (regionRect scaled: rows trunc(top x s) to trunc((bottom + 1) x s - 1),
///   columns alike, clipped to the target's domain) are written.
/// - status: the working status bytes in session coordinates; must contain regionRect and
///   modelRect. Class bits 2 (keep) and 4 (delete) are read, the work marks read and written.
/// - regionRect: the working pixels of the request; modelRect: where the colour models are built
///   (normally covering regionRect).
/// - scale: target size over working size per axis (rows, columns), positive.
/// - blendMap: 255 x the blend ratio per working pixel; distancePairs: the keep and delete
///   distances; both must contain regionRect (working coordinates).
/// - modelImage: working-resolution colours in the target's sample scale (see widenModelImage;
///   at scale 1 the source itself); must contain modelRect.
/// - progress: 0.3 and 0.4 of the scope after the keep and the delete model, then the rows of
///   the pass towards 1.0, reported for every 16th target row once the bands before it have been
///   handed out; the reports come from the workers (or the calling thread, when it works in place
///   of a worker that could not start), one at a time, in row order.
///
/// Errors: std::invalid_argument for inputs that break the containment rules above or a scale
/// that is not positive (nothing is written); NyExCancel from a progress report (the bands already
/// handed out are written, the work marks are not); std::bad_alloc. Call from one thread at a
/// time per status image and target.
template<MaskFormat Format>
int generateRegionMask(float opacityThreshold, MaskImage<Format> target,
                       const MaskImage<Format> &source, tessel::utility::ByteArray status,
                       const tessel::utility::Rect &regionRect,
                       const tessel::utility::Rect &modelRect,
                       const tessel::utility::Vec<float, 2> &scale,
                       const tessel::utility::ByteArray &blendMap,
                       const DistancePairArray &distancePairs, const MaskImage<Format> &modelImage,
                       tessel::utility::ProgressScope progress);

} // namespace classification
