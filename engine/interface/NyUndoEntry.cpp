// Undo entry points.

#include "engine/interface/EntryFrame.h"
#include "engine/interface/SessionState.h"

namespace {

using nymask::FrameRules;

// Undo and redo cannot be cancelled, and running out of memory half-way leaves a group split
// between the two lists: nothing can be rolled back.
const FrameRules undoRules{nymask::CancelRule::NotCancellable, nymask::AbortRule::PublishOnly,
                           nymask::MemoryRule::Fatal};

// Shared by both count queries. A null destination returns NyErrArgument without touching the
// stack.
template<class Count>
NyStatus queryCount(NySession *handle, int *count, Count countOf)
{
    return nymask::runSimpleOperation(handle, [&](NyInSession &session) {
        if (!count)
            return NyErrArgument; // nowhere to write; the library stays usable
        *count = countOf(session.state->undoStack);
        return NyOk;
    });
}

} // namespace

extern "C" NyStatus NyBeginUndoStep(NySession *handle)
{
    // Opens a new undo group. This needs no image, progress callback or frame rules.
    return nymask::runSimpleOperation(handle, [](NyInSession &session) {
        session.state->undoStack.beginGroup();
        return NyOk;
    });
}

extern "C" NyStatus NyUndo(NySession *handle)
{
    // Runs with undoRules, so it cannot be cancelled and running out of memory is fatal. The
    // session's dirty state is passed to the stack, and the selection box is emptied afterwards.
    return nymask::runOperation(handle, nullptr, nymask::ImageArgument::None, nullptr, undoRules,
                                [](NyInSession &session, NyInImage *, auto &) {
                                    session.state->undoStack.undo(session.state->dirty);
                                    session.state->emptySelectionBox();
                                    return NyOk;
                                });
}

extern "C" NyStatus NyRedo(NySession *handle)
{
    return nymask::runOperation(handle, nullptr, nymask::ImageArgument::None, nullptr, undoRules,
                                [](NyInSession &session, NyInImage *, auto &) {
                                    // Same frame and effects as undo, moving a group back from the
                                    // redo list.
                                    session.state->undoStack.redo(session.state->dirty);
                                    session.state->emptySelectionBox();
                                    return NyOk;
                                });
}

extern "C" NyStatus NyNumAvailableUndo(NySession *handle, int *count)
{
    // Writes the undo list's length through queryCount.
    return queryCount(handle, count,
                      [](const classification::UndoStack &stack) { return stack.undoCount(); });
}

extern "C" NyStatus NyNumAvailableRedo(NySession *handle, int *count)
{
    return queryCount(handle, count,
                      [](const classification::UndoStack &stack) { return stack.redoCount(); });
}

extern "C" NyStatus NyClearUndoRedo(NySession *handle)
{
    return nymask::runSimpleOperation(handle, [](NyInSession &session) {
        // Both lists are emptied, so no undo or redo stays available.
        session.state->undoStack.clearUndo();
        session.state->undoStack.clearRedo();
        return NyOk;
    });
}
