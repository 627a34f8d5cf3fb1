#pragma once

// Completion of a status image that carries only one kind of mark.
//
// Every open pixel (unassigned, neither forced edge nor protected) takes the class opposite to the
// marked one; with a blend width, a band of blend is laid across the border between the marks and
// the open pixels, its radius following the edge width that the segmentation measured at each
// border pixel.

#include "engine/interface/ArrayUtility.h"
#include "engine/interface/ProgressScope.h"

#include <optional>

namespace classification {

class SessionState;
class UndoStack;

/// The class that fills the open pixels for a `mode` naming the marked class: delete (4) when the
/// mode has the keep bit and neither flag bit, otherwise keep (2).
unsigned char autoFillClass(unsigned char mode);

/// Fills the open pixels of `status` (a view in session coordinates, inside the state's domain;
/// std::invalid_argument otherwise) within `domainBox` (none: the whole view) and writes the
/// result with one undo step.
///
/// - mode: the marked class, 2 (keep) or 4 (delete), optionally with the flag bits 0x10 and 0x20
///   that marked pixels may carry. Without bit 2 or 4 nothing happens.
/// - blendWidth: multiplier of the edge width giving the band's radius; 0 (or less, or NaN)
///   means no band.
/// - edgeWidthMap: one byte per pixel, the edge width in pixels, in session coordinates. A map
///   that does not cover the box (for instance an empty one, before any analysis) gives no band.
/// - undo: the stack that records the step (a group is opened when it has none open or holds
///   redo groups); null writes without a record.
/// - progress: 0.8 of the scope once the selection is made, 1.0 after writing.
///
/// Afterwards the session's selection holds the band (8) and the filled pixels (the fill class)
/// and its change box is the box; the selection parameters name the fill. Changed pixels join
/// the state's dirty domain. Runs on the calling thread; throws std::bad_alloc and NyExCancel.
void autoFill(SessionState &state, tessel::utility::ByteArray status,
              const std::optional<tessel::utility::Rect> &domainBox, unsigned char mode,
              float blendWidth, const tessel::utility::ByteArray &edgeWidthMap, UndoStack *undo,
              tessel::utility::ProgressScope progress);

} // namespace classification
