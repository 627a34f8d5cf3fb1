#pragma once

#include "engine/classification/Segmentation.h"
#include "engine/interface/ArrayUtility.h"
#include "engine/interface/DirtyDomain.h"
#include "engine/interface/UndoStack.h"

#include <mutex>

namespace nymask {
class Variables;
}

namespace classification {

/// What the current selection edit is: the status it writes, how it spreads, and the statuses it
/// may change (with the masks that the statuses stand for).
struct SelectionParameters
{
    int target = 0;
    int scope = 0;
    unsigned char targetMask = 0;
    unsigned char source = 0;
    unsigned char sourceMask = 0;
};

/// How region outlines are vectorised: mid-points, simplification and smoothing.
struct OutlineParameters
{
    int midPoints = 0;
    float simplify = 1.0f;
    float smooth = 1.0f;
};

/// The classification state of one session: everything the analysis and the status operations
/// work on, the session's undo stack, and the dirty domain that each entry point publishes.
///
/// Only the engine command thread touches it, except the analysis' worker threads, which take
/// their work items under `lock`. The working image shares the caller's pixels.
class SessionState
{
public:
    static constexpr int maxUndoGroups = UndoStack::sessionMaxGroups;

    /// Builds the state over the session's RGBA view; the selection arrays cover the image domain
    /// grown by one pixel on every side, with that frame set to 1.
    explicit SessionState(const tessel::utility::RgbaArray &image);
    ~SessionState();
    SessionState(const SessionState &) = delete;
    SessionState &operator=(const SessionState &) = delete;

    /// Copies the effective values of the session's tuning variables into the analysis parameters.
    void copyParameters(const nymask::Variables &variables);

    /// The image domain, rows 0..height-1 and columns 0..width-1.
    const tessel::utility::Rect &domain() const { return domain_; }

    /// Empties the selection change box the way undo and rollback do (lower row 1, upper row 0).
    void emptySelectionBox();
    /// Takes back the newest undo group after a cancelled or failed operation.
    void rollback();

    Segmentation<6, 0> segmentation;
    tessel::utility::Rect selectionBox = tessel::utility::emptyRect();
    SelectionParameters selection;
    tessel::utility::RgbaArray image;
    tessel::utility::ByteArray enlargedSelection;
    tessel::utility::ByteArray selectionArray; ///< view of enlargedSelection over the image domain
    UndoStack undoStack{maxUndoGroups};
    DirtyDomain dirty;

    // Analysis values, copied from the variables before each analysis.
    int texture = 1;          ///< #texture, effective
    float tPercent = 0.16f;   ///< t%
    int maxBits = 8;          ///< #maxBits, effective
    int sessionLevel = -1;    ///< the level whose colour classes the level labels hold; -1 none
    OutlineParameters outline;

    std::mutex lock;

private:
    tessel::utility::Rect domain_;
};

} // namespace classification
