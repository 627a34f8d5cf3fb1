// Despeckling as a host sees it, through the public header (plus the test seams that make an
// allocation fail and drive the clock). The analysis plays no part in the despeckle itself, so the
// tests mark the session analysed the way a completed analysis leaves its public record.

#include "engine/interface/FaultInjection.h"
#include "engine/interface/NyEngine.h"
#include "engine/interface/SessionFixture.h"
#include "platform/PerformanceClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using sessiontest::Drawing;
using sessiontest::LeapingClock;
using sessiontest::bareRect;
using sessiontest::filled;

/// The shared session, marked analysed the way a completed analysis leaves its public record.
struct Engine : sessiontest::Session
{
    // Without this flag NyDespeckleSelection returns NyErrNotAnalysis and changes nothing, as
    // CasesThatChangeNothing checks.
    Engine(int w, int h)
        : Session(w, h)
    {
        session->analysed = 1;
    }
    /// An exact stroke painting the drawing's '#' pixels.
    NyStatus stroke(const Drawing &painted, int to, unsigned char from,
                    NyProgressCallback progress = nullptr)
    {
        // Row-major, one byte per pixel, with '#' as 1 and any other letter as 0; each drawing row
        // must be width long to match the stride given below.
        std::vector<std::uint8_t> mask;
        for (const std::string &row : painted)
            for (char letter : row)
                mask.push_back(letter == '#' ? 1 : 0);
        NyMaskRect rect {0, 0, NyImage {width, height, width, NyFormatStatus, mask.data()}};
        // The rectangle covers the whole image from the origin, and the 0.0f blend width makes the
        // stroke exact, selecting only the '#' pixels.
        return NySelect(session, 0, image, &rect, to, from, 0.0f, progress);
    }
};

// The host records every percentage and asks to cancel from a chosen one on.
int cancelFromPercent = 101;
// Every reported percentage in call order, cleared by each test before the call it checks.
std::vector<int> percents;
// Returning 2 asks the engine to cancel once the percentage reaches cancelFromPercent, and 0 lets
// it go on; the value 101 is above every percentage the tests expect, so it never cancels.
int recordingCallback(unsigned char percent, int)
{
    percents.push_back(percent);
    return percent >= cancelFromPercent ? 2 : 0;
}

// A delete stroke with holes of one, two and three pixels a side, a keep pixel, an unassigned
// pixel with each flag inside holes of one pixel, and a notch open to the stroke's lower edge.
const Drawing holeStatuses = {
    "................", "................", "................",
    "................", "..k.F.P.........", "................",
};
// Holes: (1,1) of one pixel; columns 5-6 of rows 1-2; columns 10-12 of rows 1-3; single pixels in
// row 4 at columns 2, 4 and 6 over the k, F and P pixels; and the notch at row 5, column 7 on the
// lower edge. Column 15 stays outside the stroke.
const Drawing holeStroke = {
    "###############.", "#.###..###...##.", "#####..###...##.",
    "##########...##.", "##.#.#.########.", "#######.#######.",
};
// With window 3 the one-pixel hole and the 2x2 hole become d. The 3x3 hole, the k, F and P pixels
// and the notch are left as they were, and column 15 stays unassigned.
const Drawing holesAfter = {
    "ddddddddddddddd.", "dddddddddd...dd.", "dddddddddd...dd.",
    "dddddddddd...dd.", "ddkdFdPdddddddd.", "ddddddd.ddddddd.",
};

} // namespace

TEST(NyDespeckleSelection, FillsTheHolesThatTheWindowCloses)
{
    Engine e(16, 6);
    e.draw(holeStatuses);
    // The group is opened before the stroke, so the stroke and the despeckle end up as a single
    // undo step.
    ASSERT_EQ(NyBeginUndoStep(e.session), NyOk);
    ASSERT_EQ(e.stroke(holeStroke, NyStatusDelete, NyStatusUnassigned), NyOk);
    ASSERT_EQ(NyDespeckleSelection(e.session, e.image, 3), NyOk);
    EXPECT_EQ(e.drawing(), holesAfter);
    EXPECT_EQ(e.undoCount(), 1) << "the despeckle joins the host's group";
    EXPECT_EQ(e.session->dirtyX, 0);
    EXPECT_EQ(e.session->dirtyY, 0);
    // The box is that of the whole selection, columns 0 to 14 over all 6 rows, not just of the
    // filled holes.
    EXPECT_EQ(e.session->dirtyWidth, 15) << "the selection change box";
    EXPECT_EQ(e.session->dirtyHeight, 6);

    // The filled pixels stay in the selection: a second despeckle changes nothing more.
    ASSERT_EQ(NyDespeckleSelection(e.session, e.image, 3), NyOk);
    EXPECT_EQ(e.drawing(), holesAfter);
}

TEST(NyDespeckleSelection, UndoAndRedoRestoreEveryByte)
{
    struct Case
    {
        const char *what;
        Drawing statuses;
        Drawing stroke;
        int to;
        unsigned char from;
    };
    // The first case widens the selectable set to blend as well; both cases must change the image,
    // otherwise the undo check would prove nothing.
    const Case cases[] = {
        {"a delete stroke over flagged pixels", holeStatuses, holeStroke, NyStatusDelete,
         NyStatusUnassigned | NyStatusBlend},
        // An exact erase passes over forced edges and keeps their flag; a filled hole that
        // carries the flag is written with it unchanged, and undo must not strip it.
        {"an erase over forced edges",
         {"DDDDDD", "DFDDQD", "DDDDDD", "DDdFDD", "DDDDDD"},
         {"######", "#.##.#", "######", "##..##", "######"},
         NyStatusUnassigned,
         NyStatusUnassigned | NyStatusKeep | NyStatusDelete | NyStatusBlend},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Engine e(int(c.statuses.front().size()), int(c.statuses.size()));
        e.draw(c.statuses);
        const std::vector<std::uint8_t> before = e.statuses();
        ASSERT_EQ(NyBeginUndoStep(e.session), NyOk);
        ASSERT_EQ(e.stroke(c.stroke, c.to, c.from), NyOk);
        ASSERT_EQ(NyDespeckleSelection(e.session, e.image, 3), NyOk);
        const std::vector<std::uint8_t> despeckled = e.statuses();
        EXPECT_NE(despeckled, before);

        // Undo reverts the stroke and the despeckle together, since both sit in one group; redo
        // must then give back the despeckled bytes exactly.
        ASSERT_EQ(NyUndo(e.session), NyOk);
        EXPECT_EQ(e.statuses(), before);
        ASSERT_EQ(NyRedo(e.session), NyOk);
        EXPECT_EQ(e.statuses(), despeckled);
    }
}

TEST(NyDespeckleSelection, AnEraseLeavesFlaggedAndOtherClassHolesAsTheyWere)
{
    Engine e(6, 5);
    e.draw({"DDDDDD", "DFDDdD", "DDDDDD", "DDDDDD", "DDDDDD"});
    ASSERT_EQ(e.stroke({"######", "#.##.#", "######", "######", "######"}, NyStatusUnassigned,
                       NyStatusUnassigned | NyStatusKeep | NyStatusDelete | NyStatusBlend),
              NyOk);
    ASSERT_EQ(NyDespeckleSelection(e.session, e.image, 3), NyOk);
    // Every erased D reads F afterwards, so the flag survives the erase; the holes read as before,
    // F at (1,1) and d at (1,4).
    const Drawing expected = {"FFFFFF", "FFFFdF", "FFFFFF", "FFFFFF", "FFFFFF"};
    EXPECT_EQ(e.drawing(), expected);
}

TEST(NyDespeckleSelection, AClassWideSelectionIsWrittenWithItsHoles)
{
    Engine e(8, 6);
    e.draw({"........", ".dddd...", ".d.dd...", ".dddd...", ".dddd.k.", "........"});
    const NyMaskRect all = bareRect(0, 0, 8, 6);
    // Selecting delete pixels as delete over the whole image takes the existing d pixels into the
    // selection without changing a status.
    ASSERT_EQ(NySelect(e.session, 0, e.image, &all, NyStatusDelete, NyStatusDelete, 0.0f, nullptr),
              NyOk);
    ASSERT_EQ(e.undoCount(), 0) << "taking the selection writes nothing";
    ASSERT_EQ(NyDespeckleSelection(e.session, e.image, 3), NyOk);
    // The one-pixel hole at row 2, column 2 is written as d; the k pixel is not delete, is no part
    // of the selection, and stays.
    const Drawing expected
        = {"........", ".dddd...", ".dddd...", ".dddd...", ".dddd.k.", "........"};
    EXPECT_EQ(e.drawing(), expected);
    EXPECT_EQ(e.undoCount(), 1) << "a group of its own when the host opened none";
    // The change box is the selected d block: columns 1 to 4, rows 1 to 4.
    EXPECT_EQ(e.session->dirtyX, 1);
    EXPECT_EQ(e.session->dirtyY, 1);
    EXPECT_EQ(e.session->dirtyWidth, 4);
    EXPECT_EQ(e.session->dirtyHeight, 4);
}

TEST(NyDespeckleSelection, ASelectionAtTheSessionBorder)
{
    Engine e(7, 5);
    e.draw(filled(7, 5, '.'));
    ASSERT_EQ(e.stroke({"##.####", "#######", "###.###", "#######", "#######"}, NyStatusKeep,
                       NyStatusUnassigned),
              NyOk);
    ASSERT_EQ(NyDespeckleSelection(e.session, e.image, 3), NyOk);
    // Of the two holes in the keep stroke, only the inner one at row 2, column 3 is filled; the
    // one at row 0, column 2 on the top border stays unassigned.
    const Drawing expected = {"kk.kkkk", "kkkkkkk", "kkkkkkk", "kkkkkkk", "kkkkkkk"};
    EXPECT_EQ(e.drawing(), expected);
}

TEST(NyDespeckleSelection, CasesThatChangeNothing)
{
    struct Case
    {
        const char *what;
        bool analysed;
        bool emptiedBySetStatus;
        unsigned char size;
        NyStatus expected;
    };
    const Case cases[] = {
        {"no analysis, even with a selection", false, false, 3, NyErrNotAnalysis},
        {"size 0", true, false, 0, NyOk},
        {"a selection emptied by a status copy", true, true, 3, NyOk},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Engine e(16, 6);
        e.draw(holeStatuses);
        ASSERT_EQ(e.stroke(holeStroke, NyStatusDelete, NyStatusUnassigned), NyOk);
        if (c.emptiedBySetStatus) {
            // Copying statuses over the whole image with NySetStatus leaves the stroke's selection
            // empty, so the despeckle has nothing to work on.
            std::vector<std::uint8_t> zeros(16 * 6, 0);
            NyMaskRect source {0, 0, NyImage {16, 6, 16, NyFormatStatus, zeros.data()}};
            ASSERT_EQ(NySetStatus(e.session, e.image, &source), NyOk);
        }
        // The flag is set only after the stroke and the copy, so only the despeckle meets an
        // unanalysed session.
        e.session->analysed = c.analysed ? 1 : 0;
        const std::vector<std::uint8_t> before = e.statuses();
        const int groups = e.undoCount();
        // Every case returns without writing: statuses, the undo group count and the change box
        // all stay as they were.
        EXPECT_EQ(NyDespeckleSelection(e.session, e.image, c.size), c.expected);
        EXPECT_EQ(e.statuses(), before);
        EXPECT_EQ(e.undoCount(), groups);
        EXPECT_EQ(e.session->dirtyWidth, 0);
    }
}

TEST(NyDespeckleSelection, HandleChecks)
{
    Engine e(8, 8);
    Engine other(8, 8);
    Engine larger(9, 8);
    NyImage notAnImage {8, 8, 8, NyFormatStatus, nullptr};
    // With both handles null the image error comes first. Records that are not this session's
    // image are rejected as well: one the engine did not hand out, one from another session of the
    // same size, and one smaller than the session.
    EXPECT_EQ(NyDespeckleSelection(nullptr, nullptr, 3), NyErrBadImage) << "the image first";
    EXPECT_EQ(NyDespeckleSelection(e.session, &notAnImage, 3), NyErrBadImage);
    EXPECT_EQ(NyDespeckleSelection(e.session, other.image, 3), NyErrBadImage);
    EXPECT_EQ(NyDespeckleSelection(larger.session, e.image, 3), NyErrBadImage);
    EXPECT_EQ(NyDespeckleSelection(nullptr, e.image, 3), NyErrNullSession);
    // A zero-initialised NySession and a session already ended with NyEndSession both count as no
    // session.
    NySession garbage {};
    EXPECT_EQ(NyDespeckleSelection(&garbage, e.image, 3), NyErrNullSession);
    ASSERT_EQ(NyEndSession(e.session), NyOk);
    EXPECT_EQ(NyDespeckleSelection(e.session, e.image, 3), NyErrNullSession);
}

TEST(NyDespeckleSelection, ProgressRisesToTheEnd)
{
    Engine e(600, 300);
    e.draw(filled(600, 300, '.'));
    cancelFromPercent = 101;
    const NyMaskRect all = bareRect(0, 0, 600, 300);
    ASSERT_EQ(NySelect(e.session, 0, e.image, &all, NyStatusDelete, NyStatusUnassigned, 0.0f,
                       &recordingCallback),
              NyOk);
    // Cleared after the select, so only the despeckle's reports are checked; the clock is scoped
    // to the despeckle call alone.
    percents.clear();
    {
        LeapingClock clock;
        ASSERT_EQ(NyDespeckleSelection(e.session, e.image, 3), NyOk);
    }
    ASSERT_GE(percents.size(), 3u);
    for (std::size_t i = 1; i < percents.size(); ++i)
        EXPECT_GE(percents[i], percents[i - 1]);
    EXPECT_EQ(percents.back(), 100);
}

TEST(NyDespeckleSelection, CancelAndOutOfMemoryRollBackTheOpenGroup)
{
    enum class Failure { Cancel, OutOfMemory };
    for (Failure failure : {Failure::Cancel, Failure::OutOfMemory}) {
        SCOPED_TRACE(failure == Failure::Cancel ? "cancel" : "out of memory");
        Engine e(16, 6);
        e.draw(holeStatuses);
        const std::vector<std::uint8_t> before = e.statuses();
        // The stroke carries the callback, but with the threshold at 101 it runs to the end.
        cancelFromPercent = 101;
        ASSERT_EQ(NyBeginUndoStep(e.session), NyOk);
        ASSERT_EQ(e.stroke(holeStroke, NyStatusDelete, NyStatusUnassigned, &recordingCallback),
                  NyOk);
        ASSERT_NE(e.statuses(), before);

        NyStatus status = NyOk;
        if (failure == Failure::Cancel) {
            // From the first report after the indicator is built.
            LeapingClock clock;
            // The report at or above 10 is the last one recorded, which percents.back() confirms;
            // the threshold is reset at once so that later calls are not cancelled.
            cancelFromPercent = 10;
            percents.clear();
            status = NyDespeckleSelection(e.session, e.image, 3);
            cancelFromPercent = 101;
            EXPECT_EQ(percents.back(), 10);
        } else {
            // Makes the despeckle's first allocation fail; -1 ends the injection before the state
            // is checked and the group is reopened.
            nymask::FaultInjection::failAllocationAfter(0);
            status = NyDespeckleSelection(e.session, e.image, 3);
            nymask::FaultInjection::failAllocationAfter(-1);
        }
        EXPECT_EQ(status, failure == Failure::Cancel ? NyErrCancelled : NyErrOutOfMemory);
        EXPECT_EQ(e.statuses(), before) << "the stroke's group is rolled back with it";
        // Either failure rolls back the whole open group, stroke included, so no group remains and
        // the statuses match those from before the stroke.
        EXPECT_EQ(e.undoCount(), 0);
        EXPECT_EQ(NyBeginUndoStep(e.session), NyOk) << "the library stays usable";
    }
}
