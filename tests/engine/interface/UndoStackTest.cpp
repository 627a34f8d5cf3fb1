/*
 * Checks an undo stack that keeps groups of owned steps on an undo list and a redo list.
 * beginGroup opens a group, deletes the redo list and, at the maximum, drops the oldest group.
 * addStep adds to the open group. undo and redo move one whole group between the lists, and
 * rollback discards the open group. Journal and RecordingStep log each undo, redo and deletion in
 * order. AssignStep and changeStatus change real bytes so results can be compared exactly. When a
 * step throws mid-group, the stack splits that group so no step is lost or run twice.
 */
#include "engine/interface/UndoStack.h"

#include "engine/interface/DirtyDomain.h"
#include "engine/interface/XuUndoModifyStatus.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using classification::DirtyDomain;
using classification::UndoStack;
using classification::XuUndoModifyStatus;
using classification::XuUndoStep;
using tessel::utility::ByteArray;
using tessel::utility::Index2;
using tessel::utility::Rect;

namespace {

/// What the test steps saw: calls in order ("u:name", "r:name", "~name") and the live count.
struct Journal
{
    std::vector<std::string> calls;
    int live = 0;

    // Moves out the calls gathered since the last take and leaves the list empty, so each
    // expectation sees only the calls made since the previous one; live is not reset.
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
};

enum class Fails { Never, OnUndo, OnRedo };

// Each instance adds one to journal.live while it exists and logs its own destruction, so tests
// see when the stack deletes a step and in what order. When fails_ selects undo or redo, that call
// throws before logging anything.
class RecordingStep : public XuUndoStep
{
public:
    RecordingStep(Journal &journal, std::string name, Fails fails = Fails::Never)
        : journal_(journal), name_(std::move(name)), fails_(fails)
    {
        ++journal_.live;
    }
    ~RecordingStep() override
    {
        --journal_.live;
        journal_.calls.push_back("~" + name_);
    }

    void undo(DirtyDomain &) override
    {
        if (fails_ == Fails::OnUndo)
            throw std::runtime_error("undo failed");
        journal_.calls.push_back("u:" + name_);
    }
    void redo(DirtyDomain &) override
    {
        if (fails_ == Fails::OnRedo)
            throw std::runtime_error("redo failed");
        journal_.calls.push_back("r:" + name_);
    }

    // Lets a test switch off a failure after the stack owns the step, through a raw pointer kept
    // before the move.
    void setFails(Fails fails) { fails_ = fails; }

private:
    Journal &journal_;
    std::string name_;
    Fails fails_;
};

/// Assigns absolute bytes: its undo writes the bytes it replaced, so its result depends on the
/// order in which it runs among steps that overlap it.
class AssignStep : public XuUndoStep
{
public:
    // status_ is a view at the caller's indices into the same elements, which the checks on status
    // in the group test rely on. before_ gets its own storage of that shape and a copy of the old
    // bytes. The assignment to value applies the change at construction, so the stack receives an
    // already applied step.
    AssignStep(ByteArray status, const Rect &r, unsigned char value)
        : status_(tessel::utility::subarrayKeepingIndices(status, r)), before_(status_.shape()),
          value_(value)
    {
        before_ = status_;
        status_ = value;
    }
    // Writes back every saved byte over the whole rect, including cells that later steps also
    // changed; run out of order it would overwrite their results, so a group must undo newest
    // first.
    void undo(DirtyDomain &dirty) override
    {
        status_ = before_;
        dirty.add(tessel::utility::domainOf(status_));
    }
    void redo(DirtyDomain &dirty) override
    {
        status_ = value_;
        dirty.add(tessel::utility::domainOf(status_));
    }

private:
    ByteArray status_;
    ByteArray before_;
    unsigned char value_;
};

// Builds a step that never fails unless told to, ready to hand to addStep.
std::unique_ptr<RecordingStep> step(Journal &journal, const std::string &name,
                                    Fails fails = Fails::Never)
{
    return std::make_unique<RecordingStep>(journal, name, fails);
}

using Calls = std::vector<std::string>;

/// Records and writes new statuses `value` over `r`, as the status operations do.
void changeStatus(UndoStack &stack, ByteArray &status, const Rect &r, unsigned char value)
{
    // n holds value over r's extent, with indices moved to start at r.lbound() so it lines up with
    // status.
    ByteArray n(tessel::utility::plusOneExpr(r));
    n.reindexSelf(r.lbound());
    n = value;
    // The step is added before status is written, so it is built while status still holds the
    // bytes the change replaces.
    stack.addStep(std::make_unique<XuUndoModifyStatus>(n, status));
    ByteArray view = tessel::utility::subarrayKeepingIndices(status, r);
    // Only nonzero cells take the value; zero marks cells outside the engine's area and stays
    // zero.
    view = blitz::where(view != 0, value, view);
}

ByteArray copyOf(const ByteArray &a)
{
    // Fresh storage then element assignment, so the result does not follow later writes to a as a
    // view would.
    ByteArray c(a.shape());
    c = a;
    return c;
}

} // namespace

TEST(UndoStack, StartsEmptyAndEmptyListsDoNothing)
{
    // Undo, redo and rollback on empty lists must neither throw nor change the counts nor mark
    // anything dirty.
    UndoStack stack(UndoStack::sessionMaxGroups);
    EXPECT_EQ(stack.maxGroups(), 200);
    EXPECT_EQ(stack.undoCount(), 0);
    EXPECT_EQ(stack.redoCount(), 0);
    DirtyDomain dirty;
    stack.undo(dirty);
    stack.redo(dirty);
    stack.rollback(dirty);
    EXPECT_EQ(stack.undoCount(), 0);
    EXPECT_EQ(stack.redoCount(), 0);
    EXPECT_FALSE(dirty.isSet());
}

TEST(UndoStack, KeepsAtLeastOneGroup)
{
    // Zero and negative maxima are refused when the stack is constructed.
    EXPECT_THROW(UndoStack(0), std::invalid_argument);
    EXPECT_THROW(UndoStack(-3), std::invalid_argument);
}

TEST(UndoStack, BeginningPastTheMaximumDeletesTheOldestGroup)
{
    Journal journal;
    UndoStack stack(UndoStack::sessionMaxGroups);
    // 201 groups of two steps: beginning the 201st finds 200 groups kept and deletes the oldest,
    // g0, so 200 × 2 = 400 steps stay alive.
    for (int g = 0; g < 201; ++g) {
        stack.beginGroup();
        stack.addStep(step(journal, "g" + std::to_string(g) + "a"));
        stack.addStep(step(journal, "g" + std::to_string(g) + "b"));
    }
    EXPECT_EQ(stack.undoCount(), 200);
    EXPECT_EQ(journal.live, 400);
    EXPECT_EQ(journal.take(), (Calls {"~g0a", "~g0b"}));

    // Every remaining group undoes; the dropped one never comes back.
    DirtyDomain dirty;
    // One undo more than there are groups; the last call finds an empty list and does nothing.
    // Groups undo newest first and steps within a group newest first, so the log runs from u:g200b
    // down to u:g1a.
    for (int g = 0; g < 201; ++g)
        stack.undo(dirty);
    EXPECT_EQ(stack.undoCount(), 0);
    EXPECT_EQ(stack.redoCount(), 200);
    const Calls calls = journal.take();
    ASSERT_EQ(calls.size(), 400u);
    EXPECT_EQ(calls.front(), "u:g200b");
    EXPECT_EQ(calls.back(), "u:g1a");
}

TEST(UndoStack, BeginningAGroupDropsTheRedoList)
{
    Journal journal;
    UndoStack stack(UndoStack::sessionMaxGroups);
    DirtyDomain dirty;
    stack.beginGroup();
    stack.addStep(step(journal, "a"));
    stack.undo(dirty);
    EXPECT_EQ(stack.undoCount(), 0);
    EXPECT_EQ(stack.redoCount(), 1);

    journal.take();
    // The new, empty group counts towards undo, and the redo group holding a is deleted at once,
    // so the following redo has nothing to apply.
    stack.beginGroup();
    EXPECT_EQ(stack.undoCount(), 1);
    EXPECT_EQ(stack.redoCount(), 0);
    EXPECT_EQ(journal.take(), (Calls {"~a"}));
    stack.redo(dirty);
    EXPECT_EQ(stack.undoCount(), 1);
    EXPECT_TRUE(journal.calls.empty());
}

TEST(UndoStack, GroupOfThreeUndoesAndRedoesByteExactly)
{
    ByteArray status(8, 8);
    status = 1;
    status(0, 0) = 0; // outside the engine's area
    status(3, 3) = 0;
    const ByteArray original = copyOf(status);

    UndoStack stack(UndoStack::sessionMaxGroups);
    stack.beginGroup();
    // The three rects overlap. AssignStep writes 4 over all of (2,2)–(6,6), including the zero at
    // (3,3). The third change then turns some of those 4s into 8. An exact undo must reverse the
    // 8s, then AssignStep, then the first change.
    changeStatus(stack, status, Rect(Index2(0, 0), Index2(4, 4)), 2);
    stack.addStep(std::make_unique<AssignStep>(status, Rect(Index2(2, 2), Index2(6, 6)), 4));
    changeStatus(stack, status, Rect(Index2(4, 1), Index2(7, 5)), 8);
    const ByteArray changed = copyOf(status);

    DirtyDomain dirty;
    // Two rounds check that a redo leaves the steps ready for another exact undo.
    for (int round = 0; round < 2; ++round) {
        stack.undo(dirty);
        EXPECT_TRUE(blitz::all(status == original)) << "round " << round;
        EXPECT_EQ(stack.undoCount(), 0);
        EXPECT_EQ(stack.redoCount(), 1);
        stack.redo(dirty);
        EXPECT_TRUE(blitz::all(status == changed)) << "round " << round;
        EXPECT_EQ(stack.undoCount(), 1);
        EXPECT_EQ(stack.redoCount(), 0);
    }
    // The dirty rect gathered over all four calls is the bounding box of the three step rects:
    // lbound (0,0), ubound (max(4,6,7), max(4,6,5)) = (7,6).
    const Rect marked = dirty.take();
    EXPECT_TRUE(blitz::all(marked.lbound() == Index2(0, 0)));
    EXPECT_TRUE(blitz::all(marked.ubound() == Index2(7, 6)));
}

TEST(UndoStack, UndoRunsNewestFirstAndRedoKeepsTheOrder)
{
    Journal journal;
    UndoStack stack(UndoStack::sessionMaxGroups);
    DirtyDomain dirty;
    stack.beginGroup();
    stack.addStep(step(journal, "a"));
    stack.beginGroup();
    stack.addStep(step(journal, "b"));
    stack.addStep(step(journal, "c"));
    stack.addStep(step(journal, "d"));

    // Undo takes the newest group, d back to b; redo takes groups back in the order they were
    // undone and replays each group's steps oldest first.
    stack.undo(dirty);
    EXPECT_EQ(journal.take(), (Calls {"u:d", "u:c", "u:b"}));
    stack.undo(dirty);
    EXPECT_EQ(journal.take(), (Calls {"u:a"}));
    EXPECT_EQ(stack.redoCount(), 2);
    stack.redo(dirty);
    EXPECT_EQ(journal.take(), (Calls {"r:a"}));
    stack.redo(dirty);
    EXPECT_EQ(journal.take(), (Calls {"r:b", "r:c", "r:d"}));
    EXPECT_EQ(stack.undoCount(), 2);
    EXPECT_EQ(stack.redoCount(), 0);
    stack.undo(dirty);
    EXPECT_EQ(journal.take(), (Calls {"u:d", "u:c", "u:b"}));
}

TEST(UndoStack, EmptyGroupsCount)
{
    UndoStack stack(UndoStack::sessionMaxGroups);
    DirtyDomain dirty;
    // Groups without steps still count and move between the lists, and moving them marks nothing
    // dirty.
    stack.beginGroup();
    stack.beginGroup();
    stack.beginGroup();
    EXPECT_EQ(stack.undoCount(), 3);
    stack.undo(dirty);
    EXPECT_EQ(stack.undoCount(), 2);
    EXPECT_EQ(stack.redoCount(), 1);
    stack.redo(dirty);
    EXPECT_EQ(stack.undoCount(), 3);
    EXPECT_EQ(stack.redoCount(), 0);
    EXPECT_FALSE(dirty.isSet());
}

TEST(UndoStack, AtTheMaximumEmptyAndFullGroupsAreDroppedAlike)
{
    Journal journal;
    // With a maximum of 2, each further beginGroup drops the oldest group whether it holds steps
    // or not. The live count stays 1 when the empty group goes and falls to 0 when a's group goes.
    UndoStack stack(2);
    stack.beginGroup(); // empty
    stack.beginGroup();
    stack.addStep(step(journal, "a"));
    stack.beginGroup(); // drops the empty group
    EXPECT_EQ(journal.live, 1);
    stack.beginGroup(); // drops a
    EXPECT_EQ(stack.undoCount(), 2);
    EXPECT_EQ(journal.live, 0);
}

TEST(UndoStack, ClearingDeletesTheSteps)
{
    Journal journal;
    DirtyDomain dirty;
    {
        UndoStack stack(UndoStack::sessionMaxGroups);
        stack.beginGroup();
        stack.addStep(step(journal, "a"));
        stack.beginGroup();
        stack.addStep(step(journal, "b"));
        stack.undo(dirty);
        // clearRedo deletes b and clearUndo deletes a. Steps still held when the stack leaves
        // scope are deleted by it, as the live count after the block shows: d on redo and c on
        // undo.
        stack.clearRedo();
        EXPECT_EQ(stack.redoCount(), 0);
        EXPECT_EQ(stack.undoCount(), 1);
        EXPECT_EQ(journal.live, 1);
        stack.clearUndo();
        EXPECT_EQ(stack.undoCount(), 0);
        EXPECT_EQ(journal.live, 0);

        stack.beginGroup();
        stack.addStep(step(journal, "c"));
        stack.beginGroup();
        stack.addStep(step(journal, "d"));
        stack.undo(dirty);
    }
    EXPECT_EQ(journal.live, 0);
}

TEST(UndoStack, RollbackRestoresTheCountsBeforeTheGroupExceptRedo)
{
    Journal journal;
    UndoStack stack(UndoStack::sessionMaxGroups);
    DirtyDomain dirty;
    stack.beginGroup();
    stack.addStep(step(journal, "a"));
    stack.beginGroup();
    stack.addStep(step(journal, "b"));
    stack.undo(dirty);
    ASSERT_EQ(stack.undoCount(), 1);
    ASSERT_EQ(stack.redoCount(), 1);

    // This beginGroup already discards b's redo group. rollback then undoes c, deletes it and
    // removes the open group. That leaves a as the only undo group and nothing to redo.
    stack.beginGroup();
    stack.addStep(step(journal, "c"));
    journal.take();
    stack.rollback(dirty);
    EXPECT_EQ(journal.take(), (Calls {"u:c", "~c"}));
    EXPECT_EQ(stack.undoCount(), 1);
    EXPECT_EQ(stack.redoCount(), 0);
    stack.undo(dirty);
    EXPECT_EQ(journal.take(), (Calls {"u:a"}));
}

TEST(UndoStack, StepsNeedAnOpenGroup)
{
    Journal journal;
    UndoStack stack(UndoStack::sessionMaxGroups);
    // Without an open group the step is refused with logic_error and not kept; the live count
    // shows it was destroyed.
    EXPECT_THROW(stack.addStep(step(journal, "a")), std::logic_error);
    EXPECT_EQ(journal.live, 0);
    EXPECT_EQ(stack.undoCount(), 0);
}

TEST(UndoStack, AStepFailingToUndoSplitsItsGroup)
{
    Journal journal;
    UndoStack stack(UndoStack::sessionMaxGroups);
    DirtyDomain dirty;
    stack.beginGroup();
    stack.addStep(step(journal, "a"));
    auto failing = step(journal, "b", Fails::OnUndo);
    RecordingStep *b = failing.get();
    stack.addStep(std::move(failing));
    stack.addStep(step(journal, "c"));

    // c undoes, then b throws. The group is split: c alone moves to the redo list, and a with b
    // stays on the undo list, one group each.
    EXPECT_THROW(stack.undo(dirty), std::runtime_error);
    EXPECT_EQ(journal.take(), (Calls {"u:c"}));
    EXPECT_EQ(stack.undoCount(), 1);
    EXPECT_EQ(stack.redoCount(), 1);

    // The rest of the group is still undoable; nothing is lost or undone twice.
    b->setFails(Fails::Never);
    // The second undo resumes at b, so a and b are each undone once, and no step was deleted.
    stack.undo(dirty);
    EXPECT_EQ(journal.take(), (Calls {"u:b", "u:a"}));
    EXPECT_EQ(stack.undoCount(), 0);
    EXPECT_EQ(stack.redoCount(), 2);
    EXPECT_EQ(journal.live, 3);
}

TEST(UndoStack, AStepFailingToRedoSplitsItsGroup)
{
    Journal journal;
    UndoStack stack(UndoStack::sessionMaxGroups);
    DirtyDomain dirty;
    stack.beginGroup();
    stack.addStep(step(journal, "a"));
    auto failing = step(journal, "b", Fails::OnRedo);
    RecordingStep *b = failing.get();
    stack.addStep(std::move(failing));
    stack.addStep(step(journal, "c"));
    stack.undo(dirty);
    journal.take();

    // a redoes, then b throws. a and b end on the undo list as one group, and c alone stays on
    // redo.
    EXPECT_THROW(stack.redo(dirty), std::runtime_error);
    EXPECT_EQ(journal.take(), (Calls {"r:a"}));
    EXPECT_EQ(stack.undoCount(), 1);
    EXPECT_EQ(stack.redoCount(), 1);

    // The failed step moved over with its predecessor; the undo sequence holds no stray marker.
    b->setFails(Fails::Never);
    stack.undo(dirty);
    EXPECT_EQ(journal.take(), (Calls {"u:b", "u:a"}));
    EXPECT_EQ(stack.undoCount(), 0);
    EXPECT_EQ(stack.redoCount(), 2);
    // Redo replays a then b as one group, and c follows as its own group, so the split is kept.
    stack.redo(dirty);
    EXPECT_EQ(journal.take(), (Calls {"r:a", "r:b"}));
    stack.redo(dirty);
    EXPECT_EQ(journal.take(), (Calls {"r:c"}));
    EXPECT_EQ(journal.live, 3);
}
