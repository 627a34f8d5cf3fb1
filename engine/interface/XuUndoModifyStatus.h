#pragma once

#include "engine/interface/ArrayUtility.h"
#include "engine/interface/XuUndoStep.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace classification {

/// A change of a rectangle of status bytes, stored as run-length-coded XOR bytes so that undo and
/// redo are the same operation: xor the bytes back into the status image.
///
/// The rectangle is walked row by row, columns ascending, and runs continue across row ends. Each
/// run is one 32-bit word (length << 8) | xor byte with a length of 1 to maxRunLength; a longer
/// stretch of equal bytes takes several words. A byte 0 leaves its pixel alone.
///
/// The step keeps a view of the status image (shared storage, not a copy); the image must outlive
/// the step. Built and used on the engine command thread.
class XuUndoModifyStatus : public XuUndoStep
{
public:
    using Rect = tessel::utility::Rect;
    using ByteArray = tessel::utility::ByteArray;

    /// The largest run length a word holds (24 bits).
    static constexpr std::uint32_t maxRunLength = 0xFFFFFF;

    /// Records the writing of `newStatus` into `target`, before it is written. The rectangle is
    /// newStatus's domain (a view that keeps the image's indices), which must lie inside target's
    /// domain. A pixel's xor byte is new xor old when both are non-zero, else 0: pixels outside
    /// the editable area (old 0) and pixels the operation leaves alone (new 0) record no change.
    /// Throws std::invalid_argument for a rectangle outside the target, std::bad_alloc when the
    /// runs do not fit in memory.
    XuUndoModifyStatus(const ByteArray &newStatus, const ByteArray &target);

    /// Records a change given by the bytes of the rectangle before and after it, whatever rule
    /// wrote them: the xor byte is before xor after, with no exception for 0. `before` and `after`
    /// have the same domain (the rectangle, indices as in the image), inside target's domain; one
    /// of them may be the target itself. Throws as the constructor does.
    static std::unique_ptr<XuUndoModifyStatus>
    fromBeforeAndAfter(const ByteArray &before, const ByteArray &after, const ByteArray &target);

    /// Xors the runs into the target and adds the rectangle to `dirty`. Throws nothing.
    void undo(DirtyDomain &dirty) override;
    /// The same operation as undo().
    void redo(DirtyDomain &dirty) override;

    const Rect &rect() const { return rect_; }
    const std::vector<std::uint32_t> &runs() const { return runs_; }

    /// Appends `length` pixels of xor byte `xorByte` to `runs`: full words of maxRunLength, then
    /// one word for the rest; nothing when `length` is 0.
    static void appendRun(std::vector<std::uint32_t> &runs, std::uint64_t length,
                          unsigned char xorByte);

private:
    enum class XorRule { BothNonZero, Verbatim };

    XuUndoModifyStatus(const ByteArray &first, const ByteArray &second, const ByteArray &target,
                       XorRule rule);
    void xorRunsIntoTarget(DirtyDomain &dirty);

    Rect rect_;
    std::vector<std::uint32_t> runs_;
    ByteArray target_; ///< the status image's view over rect_
};

} // namespace classification
