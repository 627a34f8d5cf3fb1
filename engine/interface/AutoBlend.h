#pragma once

// Automatic blend marking: after a Delete or Keep stroke, the seams where the stroke meets older
// marks are closed and a blend band is laid where it meets the other class.

#include "engine/interface/ArrayUtility.h"
#include "engine/interface/ProgressScope.h"

namespace classification {

class SessionState;

/// What the blend marking reads from the session's segmentation.
///
/// Every array keeps its own indices in session coordinates (row, column). A pixel outside an
/// array's domain reads as 0, so arrays that an analysis has not filled (empty ones) give a flat
/// flood level and an edge width of 0: the flood then splits the open pixels by distance alone and
/// every band shrinks to its contact pixel. Fill the arrays with reference(): assigning a Blitz
/// array copies elements and needs equal shapes.
struct BlendMaps
{
    /// Three bytes per pixel: byte 1, the valley term, is the flood level and decides on which
    /// side of a contact a blend band lies. Normally the domain grown by two pixels.
    tessel::utility::Pixel3Array gradient;
    /// The local edge width in pixels, one byte per pixel over the domain.
    tessel::utility::ByteArray edgeWidth;
    /// The factor by which the gradient costs were scaled to bytes.
    float byteScale = 1.0f;
    /// The analysis' flooding tolerance (1 to 4); tolerances below 2 flood as 2.
    float imageTol = 1.0f;
};

/// The automatic blend marking that follows a Delete or Keep stroke.
///
/// It works on the selection that the stroke left in the session state (selection parameters,
/// selection array and change box) and on the status image that the stroke already changed. Inside
/// the work box (the change box grown by workMargin pixels, clipped to the session area) it floods
/// the open pixels from three kinds of seeds: the stroke (pixels of the stroke's class that are
/// selected), older marks of that class (the unselected ones) and marks of the other class (keep
/// for a delete stroke, delete otherwise). Forced-edge and protected pixels, and pixels the stroke
/// may not change, are barriers. Where the basins meet it edits the selection:
/// - stroke meets older marks: bands of the stroke's class around both contact pixels;
/// - stroke meets the other class: a blend band on the side with the lower valley term (both
///   sides when equal);
/// - older marks meet the other class: blend bands, only on pixels the stroke changed.
/// A band around x covers the pixels y of the work box with |y - x|^2 <= r^2, where
/// r = edgeWidth(x) * blendWidth / 2 + 0.49, and writes only pixels whose status the stroke's
/// source mask admits for the classes of the source set, the other class, the stroke's class and
/// blend. After a local stroke the stroke also takes over the open pixels that only it encloses
/// (with blend width 0 that is all it does). Finally the selection is written into the status
/// image over the grown change box, with one undo step (see applySelection).
///
/// Nothing happens unless the blend width is not 0 or the stroke was local, the change box is not
/// empty, and the stroke's class is keep or delete; nothing is applied when the work box holds no
/// pixel of the stroke.
class AutoBlend
{
public:
    /// Pixels the work box extends beyond the selection change box on every side.
    static constexpr int workMargin = 32;
    /// Tolerances below this one flood with its offset.
    static constexpr float lowestFloodTolerance = 2.0f;

    /// Progress, as fractions of `progress`'s range.
    static constexpr float seedsLabelled = 0.10f;
    static constexpr float flooded = 0.70f;
    static constexpr float holesTaken = 0.85f;
    static constexpr float bandsBegun = 0.90f;
    static constexpr float bandsDrawn = 0.95f;

    /// Runs the marking on `state` and `status` (the session's status image, indexed like the
    /// state's selection array). A NaN or negative blend width draws at most the centre pixel of
    /// each band; a NaN byte scale floods with offset 0, a NaN tolerance as 2.
    ///
    /// Throws NyExCancel from a progress report and std::bad_alloc when memory runs out: the
    /// selection array may then hold partial bands, the status image is untouched unless the throw
    /// came from the final report, and the caller rolls back the open undo group. Runs on the
    /// engine command thread.
    static void mark(SessionState &state, tessel::utility::ByteArray &status, const BlendMaps &maps,
                     float blendWidth, tessel::utility::ProgressScope progress);
};

} // namespace classification
