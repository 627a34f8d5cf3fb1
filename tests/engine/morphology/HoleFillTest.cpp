/*
 * Tests HoleFill's search by drawing selections as text, running find over the bounding box of the
 * selected byte and drawing the resulting indicator back as text for comparison. drawSelection
 * builds the byte array, boxOf finds the box that find is given, and drawAnswer runs the search
 * and marks unselected pixels the indicator flags inside that box. The parameterised table expects
 * a hole to be filled exactly when the window size is larger than the hole's side. Further tests
 * check that the indicator is zero just outside the box and that progress reports rise to
 * HoleFill::progressShare.
 */
#include "engine/morphology/HoleFill.h"

#include "engine/interface/ProgressScope.h"
#include "engine/interface/XuUI.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using classification::HoleFill;
using tessel::utility::ByteArray;
using tessel::utility::Index2;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

// The only byte value that onlySelectedByte marks; every drawn '#' becomes this value.
constexpr unsigned char selectedByte = 4;
constexpr unsigned char otherByte = 9; // a non-zero byte that does not count as selected

// Starts from an empty set and marks only selectedByte, so otherByte and 0 both count as
// unselected.
HoleFill::SelectedBytes onlySelectedByte()
{
    HoleFill::SelectedBytes selected {};
    selected[selectedByte] = true;
    return selected;
}

/// A selection drawn as text, one string per row: '#' selected, 'x' a byte that is not selected,
/// anything else 0. The array has a frame of `frame` zero pixels; row 0, column 0 is the drawing's
/// top left.
ByteArray drawSelection(const std::vector<std::string> &rows, int frame = 0)
{
    const int height = int(rows.size());
    const int width = int(rows.front().size());
    ByteArray selection(height + 2 * frame, width + 2 * frame);
    // Shifts the indices so that the drawing's top left is (0, 0) and the frame takes the negative
    // indices; with frame 3 and 7 rows, the rows run from -3 to 9.
    selection.reindexSelf(Index2(-frame, -frame));
    // Zeroes the whole array, frame included, before the drawing overwrites its own pixels.
    selection = 0;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            selection(r, c) = rows[r][c] == '#' ? selectedByte : rows[r][c] == 'x' ? otherByte : 0;
    return selection;
}

/// The bounding box of the selected pixels.
Rect boxOf(const ByteArray &selection)
{
    // Grows from an empty rectangle one selected pixel at a time; with no selected pixel the box
    // stays empty.
    Rect box = tessel::utility::emptyRect();
    for (int r = selection.lbound(0); r <= selection.ubound(0); ++r)
        for (int c = selection.lbound(1); c <= selection.ubound(1); ++c)
            if (selection(r, c) == selectedByte)
                tessel::utility::includePoint(box, Index2(r, c));
    return box;
}

/// The search's answer drawn like the input: '#' selected, 'o' an unselected pixel in a hole,
/// '.' an unselected pixel that is open to the outside (or outside the box).
std::vector<std::string> drawAnswer(const ByteArray &selection, int size)
{
    // The search is given only the bounding box of the selected pixels, not the whole array.
    const Rect box = boxOf(selection);
    HoleFill holes(size);
    ProgressScope progress;
    holes.find(selection, box, onlySelectedByte(), progress);
    std::vector<std::string> rows;
    // Drawing starts at index 0, so a frame's negative rows and columns are left out, while any
    // frame beyond the bottom and right is drawn.
    for (int r = 0; r <= selection.ubound(0); ++r) {
        std::string row;
        for (int c = 0; c <= selection.ubound(1); ++c) {
            // The indicator is read only inside the box; outside it every unselected pixel is
            // drawn as '.'.
            const bool inBox = r >= box.lbound(0) && r <= box.ubound(0) && c >= box.lbound(1)
                && c <= box.ubound(1);
            if (selection(r, c) == selectedByte)
                row += '#';
            else
                row += inBox && holes.indicator()(r, c) != 0 ? 'o' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

/// A selected square of side side + 4 with a hole of side `side` in its middle.
std::vector<std::string> squareWithHole(int side)
{
    // A wall two pixels thick on every side; side 3 gives a 7 by 7 square whose hole covers rows
    // and columns 2 to 4.
    const int outer = side + 4;
    std::vector<std::string> rows(std::size_t(outer), std::string(std::size_t(outer), '#'));
    for (int r = 2; r < 2 + side; ++r)
        for (int c = 2; c < 2 + side; ++c)
            rows[r][c] = '.';
    return rows;
}

// One parameterised case: the window size handed to HoleFill, the side of the square hole, and
// whether the hole is expected to be filled.
struct HoleCase
{
    const char *name;
    int size;
    int side;
    bool filled;
};
GLIM_CASE_NAME(HoleCase, name);

class HoleSizes : public testing::TestWithParam<HoleCase>
{
};

// Keeps every reported fraction so that the test can check their order and their last value.
struct RecordingSink : tessel::utility::XuUI
{
    std::vector<float> fractions;
    void report(float f, const std::string &) override { fractions.push_back(f); }
};

} // namespace

TEST_P(HoleSizes, AHoleIsFilledWhenTheWindowClosesIt)
{
    // The selection has a three-pixel frame, so it does not touch the array's border.
    const HoleCase c = GetParam();
    const ByteArray selection = drawSelection(squareWithHole(c.side), 3);
    const std::vector<std::string> answer = drawAnswer(selection, c.size);
    int holePixels = 0;
    for (const std::string &row : answer)
        for (char ch : row)
            holePixels += ch == 'o';
    // Either every pixel of the hole is flagged or none is; a hole of side 3 counts 9.
    EXPECT_EQ(holePixels, c.filled ? c.side * c.side : 0);
}

// Each row is {name, size, side, filled}; filled holds exactly when size > side, so size 3 fills
// holes of side 1 and 2 but not 3.
INSTANTIATE_TEST_SUITE_P(HoleFill, HoleSizes,
                         testing::Values(HoleCase {"hole 3, window side 1", 3, 1, true},
                                         HoleCase {"hole 3, window side 2", 3, 2, true},
                                         HoleCase {"hole 3, window side 3", 3, 3, false},
                                         HoleCase {"hole 1, window side 1", 1, 1, false},
                                         HoleCase {"hole 2, window side 1", 2, 1, true},
                                         HoleCase {"hole 2, window side 2", 2, 2, false},
                                         HoleCase {"hole 4, window side 3", 4, 3, true},
                                         HoleCase {"hole 4, window side 4", 4, 4, false},
                                         HoleCase {"hole 5, window side 4", 5, 4, true},
                                         HoleCase {"hole 5, window side 5", 5, 5, false},
                                         HoleCase {"hole 7, window side 6", 7, 6, true},
                                         HoleCase {"hole 7, window side 7", 7, 7, false}),
                         [](const testing::TestParamInfo<HoleCase> &info) {
                             // Builds names such as "size3side1", one per case, since no two cases
                             // share both numbers.
                             return "size" + std::to_string(info.param.size) + "side"
                                 + std::to_string(info.param.side);
                         });

TEST(HoleFill, DrawnCasesWithSizeThree)
{
    struct Case
    {
        const char *what;
        std::vector<std::string> selection;
        std::vector<std::string> answer;
    };
    // Each case pairs a drawing with the answer expected for window size 3; the diagonal case
    // shows that a gap touching only at corners leaves the centre a hole.
    const Case cases[] = {
        {"a notch one pixel wide, open to the outside of the box",
         {"###.###", //
          "###.###", //
          "###.###", //
          "#######"},
         {"###.###", //
          "###.###", //
          "###.###", //
          "#######"}},
        {"a notch open towards an uncovered gap inside the box",
         {"###......###", //
          "##.......###", //
          "###......###", //
          "###......###"},
         {"###......###", //
          "##.......###", //
          "###......###", //
          "###......###"}},
        {"where the selection touches the array's border, notches in its first row stay open "
         "and an enclosed hole is filled",
         {"#.##.#", //
          "######", //
          "##..##", //
          "##..##", //
          "######"},
         {"#.##.#", //
          "######", //
          "##oo##", //
          "##oo##", //
          "######"}},
        {"crossing channels one pixel wide are closed",
         {"#####", //
          "#.#.#", //
          "#...#", //
          "#.#.#", //
          "#####"},
         {"#####", //
          "#o#o#", //
          "#ooo#", //
          "#o#o#", //
          "#####"}},
        {"a small hole beside a large one shares its opening",
         {"########", //
          "#.....##", //
          "#......#", //
          "#.....##", //
          "########"},
         {"########", //
          "#.....##", //
          "#......#", //
          "#.....##", //
          "########"}},
        {"a diagonal gap does not open a hole",
         {"##.", //
          "#.#", //
          ".##"},
         {"##.", //
          "#o#", //
          ".##"}},
        {"bytes that are not selected are holes like empty ones",
         {"###", //
          "#x#", //
          "###"},
         {"###", //
          "#o#", //
          "###"}},
    };
    for (const Case &c : cases) {
        // No frame here, so the selections reach the array's border.
        const ByteArray selection = drawSelection(c.selection);
        EXPECT_EQ(drawAnswer(selection, 3), c.answer) << c.what;
    }
}

TEST(HoleFill, NothingBeyondTheBoxStaysMarked)
{
    // A 5 by 5 square with a one-pixel hole, framed by 4 zero pixels so the indicator's margin
    // fits inside the array.
    const ByteArray selection = drawSelection(squareWithHole(1), 4);
    const Rect box = boxOf(selection);
    HoleFill holes(5);
    ProgressScope progress;
    holes.find(selection, box, onlySelectedByte(), progress);
    const tessel::utility::IntArray &indicator = holes.indicator();
    // With window 5, half is 5 / 2 = 2, so the margin is 3 and the indicator starts three rows
    // above the box.
    EXPECT_EQ(indicator.lbound(0), box.lbound(0) - 3) << "a margin of half + 1";
    EXPECT_EQ(indicator.ubound(1), box.ubound(1) + 3);
    // The row just above and the row just below the box must hold zero across the indicator's full
    // width.
    for (int c = indicator.lbound(1); c <= indicator.ubound(1); ++c) {
        EXPECT_EQ(indicator(box.lbound(0) - 1, c), 0);
        EXPECT_EQ(indicator(box.ubound(0) + 1, c), 0);
    }
    // Likewise for the column just left and the column just right of the box.
    for (int r = indicator.lbound(0); r <= indicator.ubound(0); ++r) {
        EXPECT_EQ(indicator(r, box.lbound(1) - 1), 0);
        EXPECT_EQ(indicator(r, box.ubound(1) + 1), 0);
    }
}

TEST(HoleFill, ProgressEndsAtItsShare)
{
    // A fully selected 300 by 300 square with one unselected pixel at its centre.
    std::vector<std::string> rows(300, std::string(300, '#'));
    rows[150][150] = '.';
    const ByteArray selection = drawSelection(rows);
    HoleFill holes(3);
    RecordingSink sink;
    // The scope spans 0 to 1, so the last report shows which share of that range find claims for
    // itself.
    ProgressScope progress(&sink, 0.0f, 1.0f);
    holes.find(selection, boxOf(selection), onlySelectedByte(), progress);
    ASSERT_FALSE(sink.fractions.empty());
    for (std::size_t i = 1; i < sink.fractions.size(); ++i)
        EXPECT_GE(sink.fractions[i], sink.fractions[i - 1]);
    // The last report equals HoleFill::progressShare rather than 1.
    EXPECT_FLOAT_EQ(sink.fractions.back(), HoleFill::progressShare);
    // The single unselected pixel is closed by the 3 by 3 window.
    EXPECT_NE(holes.indicator()(150, 150), 0);
}
