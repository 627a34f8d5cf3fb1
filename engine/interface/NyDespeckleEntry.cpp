// Despeckling: the small holes that a stroke or its flood left inside the selection are added to
// it, and the whole selection is written into the status image with undo.

#include "engine/interface/EntryFrame.h"
#include "engine/interface/SessionState.h"
#include "engine/interface/StatusEdit.h"
#include "engine/morphology/HoleFill.h"

#include <array>

namespace {

using classification::HoleFill;
using classification::SessionState;
using tessel::utility::ByteArray;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

constexpr unsigned char unassigned = 1;
constexpr float holesFilled = 0.7f;

/// The selection bytes that stand for a selected pixel: those that carry the edit's target.
HoleFill::SelectedBytes selectedBytesOf(const classification::SelectionParameters &p)
{
    HoleFill::SelectedBytes selected {};
    for (int b = 0; b < 256; ++b)
        selected[b] = classification::matchesStatus(
            static_cast<unsigned char>(b), static_cast<unsigned char>(p.target), p.targetMask);
    return selected;
}

/// Puts the target into the selection bytes of the hole pixels that may take it: unassigned
/// pixels and pixels that already carry the target class. A hole of another class stays out, and
/// so does a pixel whose flags the edit must not touch.
void fillHoles(SessionState &state, const ByteArray &status, const HoleFill &holes)
{
    const classification::SelectionParameters &p = state.selection;
    const auto target = static_cast<unsigned char>(p.target);
    const auto fillable = static_cast<unsigned char>(target | unassigned);
    std::array<bool, 256> mayTakeTarget {};
    for (int s = 0; s < 256; ++s)
        mayTakeTarget[s]
            = classification::matchesStatus(static_cast<unsigned char>(s), fillable, p.sourceMask);

    const Rect &box = state.selectionBox;
    const int width = box.ubound(1) - box.lbound(1) + 1;
    for (int r = box.lbound(0); r <= box.ubound(0); ++r) {
        const int *const covered = &holes.indicator()(r, box.lbound(1));
        const unsigned char *const statuses = &status(r, box.lbound(1));
        unsigned char *const selected = &state.selectionArray(r, box.lbound(1));
        for (int i = 0; i < width; ++i)
            if (covered[i] != 0 && mayTakeTarget[statuses[i]])
                selected[i] = classification::newStatus(selected[i], target, p.targetMask);
    }
}

void despeckle(SessionState &state, ByteArray &status, int size, ProgressScope &progress)
{
    HoleFill holes(size);
    holes.find(state.selectionArray, state.selectionBox, selectedBytesOf(state.selection),
               progress);
    fillHoles(state, status, holes);
    progress.report(holesFilled);

    // Also when the selection was only taken (target equal to source), the filled holes must
    // reach the status image; pixels the stroke already wrote add nothing to the record.
    classification::applySelection(state, status, state.selection.targetMask);
}

} // namespace

extern "C" NyStatus NyDespeckleSelection(NySession *handle, NyImage *image, unsigned char size)
{
    return nymask::runOperation(
        handle, image, nymask::ImageArgument::Required, nullptr, nymask::FrameRules {},
        [&](NyInSession &session, NyInImage *statusImage, ProgressScope &progress) {
            if (!session.analysed)
                return NyStatus(NyErrNotAnalysis);
            SessionState &state = *session.state;
            // Only a selection left by a status edit names a target; with none there is nothing
            // to clean.
            if (size == 0 || tessel::utility::isEmpty(state.selectionBox)
                || !classification::isClassStatus(state.selection.target))
                return NyStatus(NyOk);
            ByteArray status = statusImage->statusArray();
            despeckle(state, status, size, progress);
            return NyStatus(NyOk);
        });
}
