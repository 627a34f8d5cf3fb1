#include "engine/interface/UndoStack.h"

#include "engine/interface/FaultInjection.h"

#include <stdexcept>
#include <utility>

namespace classification {

UndoStack::UndoStack(int maxGroups) : maxGroups_(maxGroups)
{
    if (maxGroups < 1)
        throw std::invalid_argument("undo stack: a stack keeps at least one group");
}

UndoStack::~UndoStack()
{
    clearUndo();
    clearRedo();
}

void UndoStack::beginGroup()
{
    // The marker goes in first: it is the only step here that can run out of memory.
    undoSequence_.push_back(nullptr);
    clearRedo();
    if (undoCount_.load() < maxGroups_) {
        ++undoCount_;
        return;
    }
    dropOldestGroup();
}

void UndoStack::dropOldestGroup()
{
    undoSequence_.pop_front(); // the oldest marker
    while (undoSequence_.front() != nullptr)
        undoSequence_.pop_front();
}

void UndoStack::addStep(StepPtr step)
{
    if (undoCount_.load() == 0)
        throw std::logic_error("undo stack: step added without an open group");
    undoSequence_.push_back(std::move(step));
}

void UndoStack::undo(DirtyDomain &dirty)
{
    if (undoCount_.load() == 0)
        return;

    // Room for the whole group first, so that moving steps over cannot run out of memory.
    std::size_t groupSize = 1;
    for (auto it = undoSequence_.rbegin(); *it != nullptr; ++it)
        ++groupSize;
    nymask::FaultInjection::noteAllocation();
    redoList_.reserve(redoList_.size() + groupSize);

    redoList_.push_back(nullptr);
    ++redoCount_;
    for (;;) {
        StepPtr &last = undoSequence_.back();
        if (!last) {
            undoSequence_.pop_back();
            --undoCount_;
            return;
        }
        last->undo(dirty);
        redoList_.push_back(std::move(last));
        undoSequence_.pop_back();
    }
}

void UndoStack::redo(DirtyDomain &dirty)
{
    if (redoCount_.load() == 0)
        return;

    // The undo sequence is a deque, which cannot reserve: append the marker and one empty slot per
    // step first, and fill the slots as the steps are redone.
    std::size_t stepCount = 0;
    for (auto it = redoList_.rbegin(); *it != nullptr; ++it)
        ++stepCount;
    const std::size_t oldSize = undoSequence_.size();
    nymask::FaultInjection::noteAllocation();
    undoSequence_.resize(oldSize + 1 + stepCount); // no effect when it throws

    ++undoCount_;
    std::size_t slot = oldSize + 1;
    try {
        for (;;) {
            StepPtr &last = redoList_.back();
            if (!last) {
                redoList_.pop_back();
                --redoCount_;
                return;
            }
            StepPtr &moved = undoSequence_[slot++];
            moved = std::move(last);
            redoList_.pop_back();
            moved->redo(dirty);
        }
    } catch (...) {
        // Unfilled slots would read as group markers.
        undoSequence_.resize(slot);
        throw;
    }
}

void UndoStack::clearUndo()
{
    undoSequence_.clear();
    undoCount_ = 0;
}

void UndoStack::clearRedo()
{
    redoList_.clear();
    redoCount_ = 0;
}

void UndoStack::rollback(DirtyDomain &dirty)
{
    undo(dirty);
    clearRedo();
}

} // namespace classification
