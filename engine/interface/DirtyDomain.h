#pragma once

#include "engine/interface/ArrayUtility.h"

namespace classification {

/// What the session's status image has lost or gained since the last publication: nothing (null)
/// or one rectangle in (row, column) with inclusive corners.
///
/// Operations and undo/redo add the rectangles they change; the entry point publishes the
/// accumulated rectangle and resets the domain with take(). Used by the engine command thread only.
class DirtyDomain
{
public:
    using Rect = tessel::utility::Rect;

    /// Null domain.
    DirtyDomain() = default;

    /// A null domain becomes `r`; a set one becomes the bounding rectangle of itself and `r`.
    /// An empty `r` changes nothing, so a published rectangle is never inverted.
    void add(const Rect &r);

    /// True once a non-empty rectangle has been added since construction or the last take().
    bool isSet() const { return set_; }

    /// The accumulated rectangle (the empty rectangle when null); the domain becomes null.
    Rect take();

private:
    bool set_ = false;
    Rect rect_ = tessel::utility::emptyRect();
};

} // namespace classification
