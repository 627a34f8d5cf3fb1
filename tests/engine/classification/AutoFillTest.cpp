// Auto fill's core on drawn status images, with hand-made edge-width maps for the band.

#include "engine/classification/AutoFill.h"
#include "engine/interface/SessionState.h"
#include "engine/interface/UndoStack.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using classification::autoFill;
using classification::SessionState;
using classification::UndoStack;
using tessel::utility::ByteArray;
using tessel::utility::Index2;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

using Drawing = std::vector<std::string>;

// Drawings spell status bytes with these letters: '.', 'k', 'd' and 'b' stand for open, keep,
// delete and blend. The upper-case letters and 'P' add a flag bit, 0x10 or 0x20, to a base status,
// and '-' is 0. Each byte has exactly one letter, so drawings and status images convert both ways.
const std::map<char, unsigned char> statusOf = {
    {'.', 0x01}, {'k', 0x02}, {'d', 0x04}, {'b', 0x08}, {'F', 0x11},
    {'K', 0x12}, {'D', 0x14}, {'P', 0x21}, {'-', 0x00},
};

// Linear search of statusOf. A byte with no letter comes out as '?', so an unexpected status shows
// up in a failed comparison instead of throwing.
char letterOf(unsigned char status)
{
    for (const auto &[letter, value] : statusOf)
        if (value == status)
            return letter;
    return '?';
}

// The size comes from the number of rows and the length of the first row, so every row must be
// that long. std::map::at throws std::out_of_range on a letter that statusOf lacks. The array is
// indexed from (0, 0).
ByteArray statusArray(const Drawing &rows)
{
    ByteArray status(int(rows.size()), int(rows.front().size()));
    for (int r = 0; r < status.extent(0); ++r)
        for (int c = 0; c < status.extent(1); ++c)
            status(r, c) = statusOf.at(rows[std::size_t(r)][std::size_t(c)]);
    return status;
}

// Walks from each dimension's lower bound to its upper bound, so arrays indexed from any origin
// print in full.
Drawing drawingOf(const ByteArray &status)
{
    Drawing rows;
    for (int r = status.lbound(0); r <= status.ubound(0); ++r) {
        std::string row;
        for (int c = status.lbound(1); c <= status.ubound(1); ++c)
            row += letterOf(status(r, c));
        rows.push_back(row);
    }
    return rows;
}

// Gives top row, left column, bottom row and right column as a vector, so that EXPECT_EQ can
// compare and print it.
std::vector<int> corners(const Rect &r)
{
    return {r.lbound(0), r.lbound(1), r.ubound(0), r.ubound(1)};
}

// Only the size is taken from the drawing; every entry is `width`.
ByteArray uniformMap(const Drawing &rows, unsigned char width)
{
    ByteArray map(int(rows.size()), int(rows.front().size()));
    map = width;
    return map;
}

/// A session state over a white image of the drawing's size, with the drawing as status image.
struct Fixture
{
    // Declared before state because members are built in declaration order and state's initializer
    // reads rgba.
    tessel::utility::RgbaArray rgba;
    SessionState state;
    ByteArray status;

    // The comma expression paints rgba white, 255 in every channel, before the SessionState is
    // built from it.
    explicit Fixture(const Drawing &rows)
        : rgba(int(rows.size()), int(rows.front().size())),
          state((rgba = tessel::utility::Rgba8(255), rgba)), status(statusArray(rows))
    {
    }

    // Runs autoFill on the fixture's own status array with a default progress scope, recording
    // into the session's undo stack. Returns the result as a drawing.
    Drawing fill(unsigned char mode, float blendWidth, const ByteArray &edgeWidths,
                 std::optional<Rect> box = std::nullopt)
    {
        autoFill(state, status, box, mode, blendWidth, edgeWidths, &state.undoStack,
                 ProgressScope());
        return drawingOf(status);
    }
};

// Keep on the left, open pixels on the right.
const Drawing keepLeft = {
    "kkk....", "kkk....", "kkk....", "kkk....", "kkk....", "kkk....", "kkk....",
};

// One table row holds a drawing, the arguments for autoFill, the single value of every edge-width
// map entry, and the drawing expected afterwards.
struct FillCase
{
    const char *what;
    Drawing before;
    // Passed to autoFill unchanged. As the rows show, with 2 the open pixels become delete, with 4
    // and with 0x12 they become keep, and with 8 nothing changes.
    unsigned char mode;
    float blendWidth;
    unsigned char edgeWidth;
    Drawing after;
};

GLIM_CASE_NAME(FillCase, what);

class AutoFillTable : public ::testing::TestWithParam<FillCase>
{
};

// The rows' comments use a band radius of edge width x blend width x 0.5 + 0.49 pixels. For
// example, edge width 2 and blend width 1.0 give 1.49, which reaches one column past each border
// pixel: columns 1 to 4 of keepLeft.
TEST_P(AutoFillTable, FillsAndBands)
{
    const FillCase &c = GetParam();
    Fixture f(c.before);
    EXPECT_EQ(f.fill(c.mode, c.blendWidth, uniformMap(c.before, c.edgeWidth)), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoFillTable,
    ::testing::Values(
        FillCase {"only keep, filled with delete",
                  {"k...", ".k..", "...."},
                  2,
                  0.0f,
                  4,
                  {"kddd", "dkdd", "dddd"}},
        FillCase {"only delete, filled with keep",
                  {"dd..", "dd..", "...."},
                  4,
                  0.0f,
                  4,
                  {"ddkk", "ddkk", "kkkk"}},
        FillCase {"both present: only open pixels are filled",
                  {"k..d", "....", "d..k"},
                  2,
                  0.0f,
                  4,
                  {"kddd", "dddd", "dddk"}},
        FillCase {"flagged, blend and outside pixels are neither filled nor marked",
                  {"kF.-", "bP..", "K..."},
                  2,
                  0.0f,
                  4,
                  {"kFd-", "bPdd", "Kddd"}},
        FillCase {"blend width 0 lays no band",
                  keepLeft,
                  2,
                  0.0f,
                  9,
                  {"kkkdddd", "kkkdddd", "kkkdddd", "kkkdddd", "kkkdddd", "kkkdddd", "kkkdddd"}},
        FillCase {"edge width 0: radius 0.49, the border pixels alone",
                  keepLeft,
                  2,
                  1.5f,
                  0,
                  {"kkbbddd", "kkbbddd", "kkbbddd", "kkbbddd", "kkbbddd", "kkbbddd", "kkbbddd"}},
        // r = 2 x 1 x 0.5 + 0.49 = 1.49: the eight neighbours (squared distance 2 <= 2.22).
        FillCase {"radius 1.49 reaches one pixel into each side",
                  keepLeft,
                  2,
                  1.0f,
                  2,
                  {"kbbbbdd", "kbbbbdd", "kbbbbdd", "kbbbbdd", "kbbbbdd", "kbbbbdd", "kbbbbdd"}},
        // r = 4 x 1 x 0.5 + 0.49 = 2.49 (r^2 = 6.2): two pixels straight across.
        FillCase {"radius 2.49 reaches two pixels into each side",
                  keepLeft,
                  2,
                  1.0f,
                  4,
                  {"bbbbbbd", "bbbbbbd", "bbbbbbd", "bbbbbbd", "bbbbbbd", "bbbbbbd", "bbbbbbd"}},
        FillCase {"blend already present is neither filled nor banded nor a border",
                  {"kkb..", "kkb..", "kk..."},
                  2,
                  1.0f,
                  2,
                  {"kkbdd", "bbbbd", "bbbbd"}},
        FillCase {"a forced-edge pixel in a square cancels that border pixel's band",
                  {"kkk..F.", "kkk....", "kkk....", "kkk....", "kkk....", "kkk....", "kkk...."},
                  2,
                  1.0f,
                  2,
                  // The open border pixels of rows 0-2 see F in their squares; row 2 of column 4
                  // is still reached from row 3.
                  {"kbbbdFd", "kbbbddd", "kbbbbdd", "kbbbbdd", "kbbbbdd", "kbbbbdd", "kbbbbdd"}},
        FillCase {"a protected pixel in a square does the same",
                  {"kkP..", "kk...", "kk...", "kk...", "kk..."},
                  2,
                  1.0f,
                  0,
                  {"kkPdd", "kkddd", "kbbdd", "kbbdd", "kbbdd"}},
        FillCase {"forced-edge marks count as marked when the mode says so",
                  {"KK..", "KK..", "...."},
                  0x12,
                  0.0f,
                  0,
                  // A mode with a flag fills with keep.
                  {"KKkk", "KKkk", "kkkk"}},
        FillCase {"a mode without keep or delete does nothing",
                  {"k...", "...."},
                  8,
                  1.0f,
                  4,
                  {"k...", "...."}}),
    [](const ::testing::TestParamInfo<FillCase> &info) {
        // Names are taken from position, so inserting a row renames every later case.
        return "Case" + std::to_string(info.index);
    });

// Each of these widths must give the same drawing as blend width 0, which is the fill without any
// blend pixels.
TEST(AutoFill, BlendWidthsThatAreNotNumbersOrNotPositiveLayNoBand)
{
    const float widths[] = {std::numeric_limits<float>::quiet_NaN(), -1.0f, -1.0e30f,
                            -std::numeric_limits<float>::infinity()};
    const Drawing expected
        = {"kkkdddd", "kkkdddd", "kkkdddd", "kkkdddd", "kkkdddd", "kkkdddd", "kkkdddd"};
    for (float width : widths) {
        SCOPED_TRACE(width);
        Fixture f(keepLeft);
        EXPECT_EQ(f.fill(2, width, uniformMap(keepLeft, 4)), expected);
    }
}

TEST(AutoFill, AnInfiniteBlendWidthBandsTheWholeBoxWithoutFault)
{
    const Drawing before = {"k...", "....", "...."};
    for (unsigned char edgeWidth : {0, 3}) {
        SCOPED_TRACE(int(edgeWidth));
        Fixture f(before);
        const Drawing banded
            = f.fill(2, std::numeric_limits<float>::infinity(), uniformMap(before, edgeWidth));
        // With edge width 0, only the border pixels become blend: (0, 0) and its open neighbours
        // (0, 1) and (1, 0). This holds even though 0 times infinity is NaN in floating point.
        // With edge width 3, every pixel of the 3 x 4 image becomes blend.
        if (edgeWidth == 0)
            EXPECT_EQ(banded, (Drawing {"bbdd", "bddd", "dddd"})) << "0.49 around each border";
        else
            EXPECT_EQ(banded, (Drawing {"bbbb", "bbbb", "bbbb"}));
    }
}

// The three maps are a 3 x 3 map, a 7 x 7 map that starts at row 1 and so misses row 0, and an
// empty map. Each must give the plain fill of keepLeft with no blend pixels.
TEST(AutoFill, AMapThatDoesNotCoverTheBoxLaysNoBand)
{
    ByteArray small(3, 3);
    small = 4;
    ByteArray shifted(7, 7);
    shifted.reindexSelf(Index2(1, 0));
    shifted = 4;
    const Drawing expected
        = {"kkkdddd", "kkkdddd", "kkkdddd", "kkkdddd", "kkkdddd", "kkkdddd", "kkkdddd"};
    for (const ByteArray *map : {&small, &shifted}) {
        Fixture f(keepLeft);
        EXPECT_EQ(f.fill(2, 1.0f, *map), expected);
    }
    Fixture f(keepLeft);
    EXPECT_EQ(f.fill(2, 1.0f, ByteArray()), expected) << "no analysis: no map";
}

TEST(AutoFill, TheBandFollowsTheEdgeWidthOfEachBorderPixel)
{
    // Edge width 4 (radius 2.49) only at the keep border pixel of row 3; 0 elsewhere.
    ByteArray map = uniformMap(keepLeft, 0);
    // Column 2 is the last keep column, so (3, 2) is a keep border pixel.
    map(3, 2) = 4;
    Fixture f(keepLeft);
    // Worked for row 1: from (3, 2), the squared distance to (1, 1) and (1, 3) is 5, under 6.2,
    // while (1, 0) and (1, 4) are at 8. So only columns 1 to 3 join the band. Rows 0 and 6 get
    // only the 0.49 band of their own border pixels, columns 2 and 3.
    const Drawing expected = {
        "kkbbddd", "kbbbddd", "bbbbbdd", "bbbbbdd", "bbbbbdd", "kbbbddd", "kkbbddd",
    };
    EXPECT_EQ(f.fill(2, 1.0f, map), expected);
}

TEST(AutoFill, TheDomainBoxLimitsTheWork)
{
    Fixture f({"k....", "k....", "k....", "k...."});
    const Rect box(Index2(1, 0), Index2(2, 2));
    // The box covers rows 1 to 2 and columns 0 to 2, and only its open pixels become delete. Rows
    // 0 and 3 and columns 3 and 4 stay open, and the session's selection box becomes the box
    // itself.
    EXPECT_EQ(f.fill(2, 0.0f, ByteArray(), box), (Drawing {"k....", "kdd..", "kdd..", "k...."}));
    EXPECT_EQ(corners(f.state.selectionBox), (std::vector<int> {1, 0, 2, 2}));

    // A border inside the box does not look past it: the open neighbour (0, 2) of the keep pixel
    // (0, 1) lies outside.
    Fixture g({"kk...", "kk...", "....."});
    // This box covers rows 0 to 2 and columns 0 and 1. The border inside it lies between rows 1
    // and 2, and radius 0.49 bands just those four pixels.
    const Rect left(Index2(0, 0), Index2(2, 1));
    EXPECT_EQ(g.fill(2, 1.5f, uniformMap(drawingOf(g.status), 0), left),
              (Drawing {"kk...", "bb...", "bb..."}));
}

TEST(AutoFill, LeavesTheFillAsTheSessionsSelection)
{
    Fixture f({"kk..", "...."});
    f.fill(2, 1.0f, uniformMap({"kk..", "...."}, 0));
    const auto &p = f.state.selection;
    EXPECT_EQ(p.target, 4);
    EXPECT_EQ(p.scope, 0);
    EXPECT_EQ(p.targetMask, 0x0f);
    EXPECT_EQ(p.source, 7);
    EXPECT_EQ(p.sourceMask, 0x3f);
    std::vector<int> selected;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            selected.push_back(f.state.selectionArray(r, c));
    // Row 0 reads b b b d and row 1 reads b b d d. With radius 0.49, the two keep pixels and their
    // open neighbours (0, 2), (1, 0) and (1, 1) hold 8, and the rest of the fill holds 4.
    EXPECT_EQ(selected, (std::vector<int> {8, 8, 8, 4, 8, 8, 4, 4}));
    // No box was given, so the selection box spans the whole 2 x 4 image.
    EXPECT_EQ(corners(f.state.selectionBox), (std::vector<int> {0, 0, 1, 3}));
}

TEST(AutoFill, RecordsOneUndoableStep)
{
    const Drawing before = {"kk..", "...."};
    Fixture f(before);
    f.fill(2, 0.0f, ByteArray());
    EXPECT_EQ(f.state.undoStack.undoCount(), 1) << "a group opened for it";
    // Undoing the single entry restores the drawing exactly.
    f.state.undoStack.undo(f.state.dirty);
    EXPECT_EQ(drawingOf(f.status), before);

    // With no stack the fill is written without a record.
    Fixture g(before);
    // With a null undo stack, the fill is still written and the session's stack stays empty.
    autoFill(g.state, g.status, std::nullopt, 2, 0.0f, ByteArray(), nullptr, ProgressScope());
    EXPECT_EQ(drawingOf(g.status), (Drawing {"kkdd", "dddd"}));
    EXPECT_EQ(g.state.undoStack.undoCount(), 0);
}

TEST(AutoFill, AViewOutsideTheSessionIsRefused)
{
    Fixture f({"kk..", "...."});
    // A 3-row status array against the 2 x 4 session image must throw std::invalid_argument.
    ByteArray larger(3, 4);
    larger = 1;
    EXPECT_THROW(
        autoFill(f.state, larger, std::nullopt, 2, 0.0f, ByteArray(), nullptr, ProgressScope()),
        std::invalid_argument);
}

} // namespace
