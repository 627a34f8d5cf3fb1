#pragma once

#include "engine/interface/XuUndoStep.h"

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

namespace classification {

/// The recorded status changes of a session, in groups; one group is what undo or redo takes back
/// or makes again at a time.
///
/// The undo sequence holds every group as a null marker followed by its steps in the order they
/// were added; the redo list is a stack that holds every undone group as a null marker followed by
/// its steps in reverse order. At most `maxGroups` groups stay undoable: beginning one more drops
/// the oldest. An empty group (a marker without steps) counts as a group. The stack owns its steps
/// and deletes a step when it drops it.
///
/// Out of memory (std::bad_alloc) in beginGroup, addStep, undo or redo leaves the stack and the
/// image as they were (a step passed to addStep is then deleted): undo and redo reserve their room
/// before they touch a step.
///
/// Threads: the counts may be read from any thread; everything else runs on the engine command
/// thread.
class UndoStack
{
public:
    using StepPtr = std::unique_ptr<XuUndoStep>;

    /// The number of groups every session keeps.
    static constexpr int sessionMaxGroups = 200;

    /// An empty stack keeping at most `maxGroups` groups (at least 1, else std::invalid_argument).
    explicit UndoStack(int maxGroups);
    UndoStack(const UndoStack &) = delete;
    UndoStack &operator=(const UndoStack &) = delete;
    ~UndoStack();

    int undoCount() const { return undoCount_.load(); }
    int redoCount() const { return redoCount_.load(); }
    int maxGroups() const { return maxGroups_; }

    /// Opens a new group: the redo list is emptied (its steps deleted); at the maximum the oldest
    /// group and its steps are deleted, so the count stays at the maximum.
    void beginGroup();

    /// Appends `step` to the group last begun and takes ownership of it. Throws std::logic_error
    /// when no group is open (undo count 0); the step is then deleted.
    void addStep(StepPtr step);

    /// Undoes the newest group (its steps newest first) and moves it onto the redo list; nothing
    /// when there is no group. A step that throws stays in the undo sequence, leaving the group
    /// split between the two lists, and the exception goes on.
    void undo(DirtyDomain &dirty);

    /// Redoes the newest undone group (its steps oldest first) and moves it back, in its original
    /// order, onto the undo sequence; nothing when the redo list is empty. The maximum is not
    /// applied here. A step that throws has already moved; the rest of the group stays on the redo
    /// list and the exception goes on.
    void redo(DirtyDomain &dirty);

    /// Deletes every undoable group.
    void clearUndo();
    /// Deletes every undone group.
    void clearRedo();

    /// Takes back the operation that failed in the newest group: undo(), then clearRedo(), so the
    /// group is gone. The caller also empties its selection change box.
    void rollback(DirtyDomain &dirty);

private:
    /// Deletes the front marker and the steps up to the next marker.
    void dropOldestGroup();

    int maxGroups_;
    std::atomic<int> undoCount_ {0};
    std::atomic<int> redoCount_ {0};
    std::deque<StepPtr> undoSequence_; ///< null elements are group markers
    std::vector<StepPtr> redoList_; ///< null elements are group markers
};

} // namespace classification
