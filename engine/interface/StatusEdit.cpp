/*
 * Implements the shared rules of status edits: the select masks, the source test, and the writing
 * of a selection or a value image into the status image. Each write records one undo step through
 * pushStep, which opens a group when needed, before it changes any pixel. It then marks the box in
 * the session's dirty domain. applySelection reads the session's selectionArray over its
 * selectionBox.
 */
#include "engine/interface/StatusEdit.h"

#include "engine/interface/FaultInjection.h"
#include "engine/interface/NyEngine.h"
#include "engine/interface/SessionState.h"
#include "engine/interface/XuUndoModifyStatus.h"

namespace classification {

using tessel::utility::ByteArray;
using tessel::utility::Rect;

namespace {

// matchesStatus uses these bits to ask for a shared class only when fromMask covers at least one
// of them.
constexpr unsigned char classBits
    = NyStatusUnassigned | NyStatusKeep | NyStatusDelete | NyStatusBlend;

/// A step goes into the group the host opened; when there is none, or undone groups wait for
/// redo, the edit opens its own so that it never joins a group that is not current.
void pushStep(UndoStack &undo, std::unique_ptr<XuUndoStep> step)
{
    if (undo.undoCount() == 0 || undo.redoCount() != 0)
        undo.beginGroup();
    undo.addStep(std::move(step));
}

void pushStep(SessionState &state, std::unique_ptr<XuUndoStep> step)
{
    pushStep(state.undoStack, std::move(step));
}

} // namespace

bool isClassStatus(int to)
{
    return to == 1 || to == 2 || to == 4 || to == 8;
}

SelectMasks selectMasks(int to, int scope)
{
    // For scope 0 the 0x10 bit is left out of fromMask, so matchesStatus never sees it on such an
    // edit.
    if (to == 1)
        return {0x0f, static_cast<unsigned char>(scope == 0 ? 0x2f : 0x3f)};
    if (to == 2 || to == 4 || to == 8)
        return {0x0f, 0x3f};
    return {0, 0};
}

bool matchesStatus(unsigned char s, unsigned char from, unsigned char fromMask)
{
    // Only the bits inside fromMask are tested: a pixel must share a class bit with `from`, and
    // any forced-edge or protected bit it has must also be set in `from`.
    const unsigned char m = s & fromMask;
    const unsigned char allowed = from & fromMask;
    if ((fromMask & classBits) && (m & from & classBits) == 0)
        return false;
    if ((m & NyStatusForcedEdge) && !(allowed & NyStatusForcedEdge))
        return false;
    if ((m & NyStatusProtected) && !(allowed & NyStatusProtected))
        return false;
    return true;
}

void applySelection(SessionState &state, ByteArray &status, unsigned char toMask)
{
    applySelection(state, status, toMask, &state.undoStack);
}

void applySelection(SessionState &state, ByteArray &status, unsigned char toMask, UndoStack *undo)
{
    const Rect box = state.selectionBox;
    if (tessel::utility::isEmpty(box))
        return;

    // The record is made from what is really written, so that undo restores every flag.
    ByteArray before = tessel::utility::subarrayKeepingIndices(status, box);
    const ByteArray selected = tessel::utility::subarrayKeepingIndices(state.selectionArray, box);
    nymask::FaultInjection::noteAllocation();
    // `after` gets the box's shape and, after reindexing, the box's session coordinates, so it
    // indexes like `before` and `selected`.
    ByteArray after(before.shape());
    after.reindexSelf(box.lbound());
    for (int r = box.lbound(0); r <= box.ubound(0); ++r)
        for (int c = box.lbound(1); c <= box.ubound(1); ++c) {
            const unsigned char s = before(r, c);
            const unsigned char value = selected(r, c);
            // A selection value of 0 keeps the status, so the step covers the whole box and undo
            // restores it exactly.
            after(r, c) = value ? newStatus(s, value, toMask) : s;
        }

    if (undo) {
        nymask::FaultInjection::noteAllocation();
        // The step is recorded before anything is written, so a failure here leaves the status
        // image unchanged.
        pushStep(*undo, XuUndoModifyStatus::fromBeforeAndAfter(before, after, status));
    }
    // `before` views the status image, so this assignment copies the new values into it.
    before = after;
    state.dirty.add(box);
}

void writeStatuses(SessionState &state, ByteArray &status, const ByteArray &values, const Rect &box)
{
    if (tessel::utility::isEmpty(box))
        return;
    ByteArray target = tessel::utility::subarrayKeepingIndices(status, box);
    const ByteArray source = tessel::utility::viewKeepingIndices(values, box);
    nymask::FaultInjection::noteAllocation();
    // As in applySelection, the record comes before the write.
    pushStep(state, std::make_unique<XuUndoModifyStatus>(source, status));
    for (int r = box.lbound(0); r <= box.ubound(0); ++r)
        for (int c = box.lbound(1); c <= box.ubound(1); ++c)
            if (target(r, c) != 0 && source(r, c) != 0)
                target(r, c) = source(r, c);
    state.dirty.add(box);
}

} // namespace classification
