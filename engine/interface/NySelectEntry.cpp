// Status-editing entry points: selection by stroke or rectangle, and status copying.

#include "engine/interface/EntryFrame.h"
#include "engine/interface/LocalSelection.h"
#include "engine/interface/MaskRegion.h"
#include "engine/interface/SessionState.h"
#include "engine/interface/StatusEdit.h"

#include <cstdio>

namespace {

using classification::SessionState;
using tessel::utility::ByteArray;
using tessel::utility::Rect;

// Writes the target, the source and their masks to stderr on every selection.
void traceSelection(int to, unsigned char toMask, unsigned char from, unsigned char fromMask)
{
    std::fprintf(stderr, "to, toMask, from, fromMask: %d, %d, %d, %d\n", to, int(toMask), int(from),
                 int(fromMask));
}

/// The painted pixels of the mask that pass the source test take their new value in the
/// selection array; the other pixels of the box are cleared.
void selectExact(SessionState &state, const ByteArray &status, const nymask::MaskRegion &region)
{
    // The box is copied before clipping to the domain. With no overlap nothing is written, and the
    // selection box stays empty.
    Rect box = region.rect;
    if (!tessel::utility::intersectWith(box, state.domain()))
        return;
    const auto &p = state.selection;
    // Every pixel of the clipped box is rewritten: pixels that fail either test become 0, so the
    // box holds only this selection.
    for (int r = box.lbound(0); r <= box.ubound(0); ++r)
        for (int c = box.lbound(1); c <= box.ubound(1); ++c) {
            const unsigned char s = status(r, c);
            if (region.painted(r, c) && classification::matchesStatus(s, p.source, p.sourceMask)) {
                state.selectionArray(r, c) = classification::newStatus(
                    s, static_cast<unsigned char>(p.target), p.targetMask);
                // The selection box grows from the empty rect set by select to cover each pixel
                // given a new value.
                tessel::utility::includePoint(state.selectionBox, tessel::utility::Index2(r, c));
            } else {
                state.selectionArray(r, c) = 0;
            }
        }
}

NyStatus select(NyInSession &session, NyInImage &image, const NyMaskRect &mask, int scope, int to,
                unsigned char from, float strength, tessel::utility::ProgressScope &progress)
{
    SessionState &state = *session.state;
    const classification::SelectMasks masks = classification::selectMasks(to, scope);
    // Only Exact scope works without analysis. This check comes before the mask record is parsed,
    // so an unanalysed non-exact call returns NyErrNotAnalysis even when the record is bad.
    if (scope != int(classification::SelectScope::Exact) && !session.analysed)
        return NyErrNotAnalysis;

    const std::optional<nymask::MaskRegion> region = nymask::maskRegionOf(mask);
    if (!region)
        return NyErrArgument;

    // Selection takes up to 0.95 of the progress scope. The application step that follows gets no
    // share of it.
    tessel::utility::ProgressScope steps = progress.subScope(0.95f);
    traceSelection(to, masks.toMask, from, masks.fromMask);
    // Must precede selectExact, which reads source, target and masks back from state.selection.
    state.selection = {to, scope, masks.toMask, from, masks.fromMask};
    state.selectionBox = tessel::utility::emptyRect();

    ByteArray status = image.statusArray();
    if (scope == int(classification::SelectScope::Exact)) {
        selectExact(state, status, *region);
        // The exact path has no inner progress and reports the halfway point of its share once.
        steps.report(0.5f);
    } else {
        classification::selectLocal(state, status, *region, classification::levelForStrength(strength),
                                    steps);
    }

    // When target equals source, the selection is computed and stored but the status image is left
    // unchanged.
    if (to != from) {
        classification::applySelection(state, status, masks.toMask);
        std::fprintf(stderr, "Applying selection to %p\n", static_cast<void *>(&state.undoStack));
    }
    return NyOk;
}

} // namespace

extern "C" NyStatus NySelect(NySession *handle, int scope, NyImage *image, const NyMaskRect *mask,
                             int to, unsigned char from, float strength,
                             NyProgressCallback progress)
{
    // Default frame rules, and a status image is required. The lambda checks the target class and
    // the mask pointer before anything is selected.
    return nymask::runOperation(
        handle, image, nymask::ImageArgument::Required, progress, nymask::FrameRules{},
        [&](NyInSession &session, NyInImage *statusImage, tessel::utility::ProgressScope &scopeOf) {
            // A target outside the four classes would let every pixel pass the source test.
            if (!classification::isClassStatus(to) || !mask)
                return NyStatus(NyErrArgument);
            return select(session, *statusImage, *mask, scope, to, from, strength, scopeOf);
        });
}

extern "C" NyStatus NySetStatus(NySession *handle, NyImage *image, const NyMaskRect *source)
{
    // Cancellable, rolls back on abort, and treats running out of memory as recoverable. No
    // progress callback is passed.
    const nymask::FrameRules rules{nymask::CancelRule::Cancellable, nymask::AbortRule::RollbackOnly,
                                   nymask::MemoryRule::Recoverable};
    return nymask::runOperation(
        handle, image, nymask::ImageArgument::Required, nullptr, rules,
        [&](NyInSession &session, NyInImage *statusImage, tessel::utility::ProgressScope &) {
            // A missing record or a record with no mask pixels is refused before the region is
            // parsed.
            if (!source || !source->mask.pixels)
                return NyStatus(NyErrArgument);
            const std::optional<nymask::MaskRegion> region = nymask::maskRegionOf(*source);
            if (!region)
                return NyStatus(NyErrArgument);
            Rect box = region->rect;
            SessionState &state = *session.state;
            ByteArray status = statusImage->statusArray();
            // Statuses are written only inside the region's box clipped to the domain. When they
            // do not overlap, nothing is written, but the selection box is still emptied below.
            if (tessel::utility::intersectWith(box, state.domain()))
                classification::writeStatuses(state, status, region->mask, box);
            state.emptySelectionBox();
            return NyStatus(NyOk);
        });
}
