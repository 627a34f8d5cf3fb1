// Auto fill as a host calls it, through the public header. The band needs the edge widths of an
// analysis; sessions marked analysed here have none, so they show the fill without a band.

#include "SessionFixture.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using sessiontest::bareRect;
using sessiontest::Drawing;
using sessiontest::Session;

// One row of the mode table: the drawing before, the mode passed to NyAutoFill, the status it must
// return, and the drawing after, which equals the drawing before whenever the call fails.
struct ModeCase
{
    const char *what;
    Drawing before;
    int mode;
    NyStatus expected;
    Drawing after;
};

TEST(NyAutoFill, ModesTable)
{
    // Only modes 0, 2 and 4 succeed here. Mode 0 takes its fill class from the first mark in row
    // order: keep fills around a delete mark, delete fills around a keep mark. A blend mark alone
    // gives mode 0 nothing to decide from, so that case fails.
    const ModeCase cases[] = {
        {"mode 0, only keep: delete everywhere else",
         {"k...", "....", "..k."},
         0,
         NyOk,
         {"kddd", "dddd", "ddkd"}},
        {"mode 0, only delete: keep everywhere else", {"....", ".dd."}, 0, NyOk, {"kkkk", "kddk"}},
        {"mode 4 fills with keep", {"d...", "...."}, 4, NyOk, {"dkkk", "kkkk"}},
        {"mode 2 fills with delete", {"k...", "...."}, 2, NyOk, {"kddd", "dddd"}},
        {"mode 0, both present: the first mark decides",
         {"..d.", "k...", "...."},
         0,
         NyOk,
         {"kkdk", "kkkk", "kkkk"}},
        {"mode 0 without marks", {"....", "b..."}, 0, NyErrFormat, {"....", "b..."}},
        {"mode 7", {"k...", "...."}, 7, NyErrFormat, {"k...", "...."}},
        {"mode 6", {"k...", "...."}, 6, NyErrFormat, {"k...", "...."}},
        {"mode 8", {"k...", "...."}, 8, NyErrFormat, {"k...", "...."}},
        {"mode -1", {"k...", "...."}, -1, NyErrFormat, {"k...", "...."}},
    };
    for (const ModeCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The session takes its size from the drawing: the width from the first row, the height
        // from the number of rows.
        Session s(int(c.before.front().size()), int(c.before.size()));
        s.session->analysed = 1;
        s.draw(c.before);
        EXPECT_EQ(NyAutoFill(s.session, s.image, nullptr, c.mode, 0.0f), c.expected);
        EXPECT_EQ(s.drawing(), c.after);
        // A successful fill adds exactly one undo group; a rejected call adds none.
        EXPECT_EQ(s.undoCount(), c.expected == NyOk ? 1 : 0);
    }
}

TEST(NyAutoFill, WithoutEdgeWidthsTheBlendWidthLaysNoBand)
{
    const Drawing before = {"kk....", "kk....", "kk...."};
    const Drawing plain = {"kkdddd", "kkdddd", "kkdddd"};
    // The fill succeeds whether or not the session is marked analysed, and the 1.5 blend width
    // lays no band in either case.
    for (int analysed : {0, 1}) {
        SCOPED_TRACE(analysed);
        Session s(6, 3);
        s.session->analysed = analysed;
        s.draw(before);
        ASSERT_EQ(NyAutoFill(s.session, s.image, nullptr, 0, 1.5f), NyOk);
        EXPECT_EQ(s.drawing(), plain);
    }
}

TEST(NyAutoFill, TheAreaLimitsTheSearchAndTheFill)
{
    Session s(6, 3);
    s.draw({"k.....", "...d..", "......"});
    // The area's mask bytes are not read, whatever the record says about them.
    unsigned char junk = 0;
    // The area is x 2, y 1, width 3, height 2, that is columns 2 to 4 of rows 1 and 2; its stride
    // of 0 and one-byte buffer do no harm because only the rectangle is used.
    NyMaskRect area {2, 1, NyImage {3, 2, 0, NyFormatStatus, &junk}};
    ASSERT_EQ(NyAutoFill(s.session, s.image, &area, 0, 0.0f), NyOk);
    EXPECT_EQ(s.drawing(), (Drawing {"k.....", "..kdk.", "..kkk."}))
        << "the first mark inside the area is delete: keep fills it";
    // The change box equals the area, {x 2, y 1, width 3, height 2}, since unassigned pixels lie
    // at both of its corners.
    EXPECT_EQ(s.dirty(), (std::vector<int> {2, 1, 3, 2}));
}

TEST(NyAutoFill, AreasThatMissTheImageOrOverflow)
{
    Session s(4, 2);
    s.draw({"k...", "...."});
    // An area wholly outside the 4x2 image holds no mark, so mode 0 fails while mode 2 succeeds
    // with nothing to fill.
    const NyMaskRect outside = bareRect(10, 10, 3, 3);
    EXPECT_EQ(NyAutoFill(s.session, s.image, &outside, 0, 0.0f), NyErrFormat)
        << "no mark to take the mode from";
    EXPECT_EQ(NyAutoFill(s.session, s.image, &outside, 2, 0.0f), NyOk) << "nothing to fill";
    // The x of INT_MAX - 1 plus a width of 10 overflows an int; the call rejects it with
    // NyErrArgument instead of clipping it.
    const NyMaskRect huge = bareRect(INT_MAX - 1, 0, 10, 1);
    EXPECT_EQ(NyAutoFill(s.session, s.image, &huge, 2, 0.0f), NyErrArgument);
    EXPECT_EQ(s.drawing(), (Drawing {"k...", "...."}));
    EXPECT_EQ(s.undoCount(), 0);
}

TEST(NyAutoFill, JoinsTheHostsGroupAndUndoesAsOne)
{
    Session s(5, 3);
    s.draw({"kk...", "kk...", "....."});
    const std::vector<std::uint8_t> before = s.statuses();
    // The host opens the group first, so the fill joins it; one undo reverts the fill and redo
    // brings back the filled bytes.
    ASSERT_EQ(NyBeginUndoStep(s.session), NyOk);
    ASSERT_EQ(NyAutoFill(s.session, s.image, nullptr, 2, 0.0f), NyOk);
    const std::vector<std::uint8_t> filled = s.statuses();
    EXPECT_EQ(s.undoCount(), 1);
    // The 11 unassigned pixels reach from column 0 to column 4 and from row 0 to row 2, so the
    // change box is the whole 5x3 image.
    EXPECT_EQ(s.dirty(), (std::vector<int> {0, 0, 5, 3}));
    ASSERT_EQ(NyUndo(s.session), NyOk);
    EXPECT_EQ(s.statuses(), before);
    ASSERT_EQ(NyRedo(s.session), NyOk);
    EXPECT_EQ(s.statuses(), filled);
}

TEST(NyAutoFill, HandleChecks)
{
    Session s(4, 4);
    Session other(5, 4);
    NyImage notAnImage {4, 4, 4, NyFormatStatus, nullptr};
    // The image is checked before the session, so two nulls give the image error. A record the
    // engine did not hand out, or the image of a differently sized session, is also rejected as a
    // bad image.
    EXPECT_EQ(NyAutoFill(nullptr, nullptr, nullptr, 0, 0.0f), NyErrBadImage);
    EXPECT_EQ(NyAutoFill(s.session, &notAnImage, nullptr, 0, 0.0f), NyErrBadImage);
    EXPECT_EQ(NyAutoFill(s.session, other.image, nullptr, 0, 0.0f), NyErrBadImage);
    EXPECT_EQ(NyAutoFill(nullptr, s.image, nullptr, 0, 0.0f), NyErrNullSession);
}

} // namespace
