// Automatic blend marking on hand-made scenes: a status image drawn with letters, a stroke that
// sets up the selection as the selection edit leaves it, and segmentation maps made by hand (a
// valley term per column, one edge width everywhere).

#include "engine/interface/AutoBlend.h"

#include "engine/interface/SessionState.h"
#include "engine/interface/StatusEdit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

using classification::AutoBlend;
using classification::SelectScope;
using tessel::utility::ByteArray;
using tessel::utility::Index2;
using tessel::utility::Pixel3;
using tessel::utility::ProgressScope;

namespace {

using Drawing = std::vector<std::string>;

// Status bytes by letter: classes in lower case; upper case adds the forced-edge flag, P and Q
// the protected flag.
const std::map<char, std::uint8_t> statusOf = {
    {'.', 0x01}, {'k', 0x02}, {'d', 0x04}, {'b', 0x08}, {'F', 0x11},
    {'K', 0x12}, {'D', 0x14}, {'P', 0x21}, {'Q', 0x24}, {'-', 0x00},
};

char letterOf(std::uint8_t status)
{
    for (const auto &[letter, value] : statusOf)
        if (value == status)
            return letter;
    return '?';
}

constexpr unsigned char allClasses = 0x0f;
constexpr int flatValley = 100;

/// A session state over a drawing-sized image, its status image, and segmentation maps that cover
/// the domain grown by two pixels (gradient) and the domain (edge widths), as an analysis leaves
/// them.
struct Scene
{
    int width, height;
    tessel::utility::RgbaArray rgba;
    classification::SessionState state;
    ByteArray status;
    classification::BlendMaps maps;

    explicit Scene(const Drawing &statuses)
        : width(int(statuses.front().size())), height(int(statuses.size())), rgba(height, width),
          state(rgba), status(height, width)
    {
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                status(r, c) = statusOf.at(statuses[r][c]);
        maps.gradient.resize(height + 4, width + 4);
        maps.gradient.reindexSelf(Index2(-2, -2));
        maps.gradient = Pixel3(0, flatValley, 0);
        maps.edgeWidth.resize(height, width);
        maps.edgeWidth = 0;
        maps.byteScale = 10.0f; // a flood offset of trunc(ln 2 * 10) = 6
        maps.imageTol = 1.0f;
    }

    /// The valley term of every column below `column` and of every column from it on.
    void valleySides(int left, int right, int column)
    {
        for (int r = maps.gradient.lbound(0); r <= maps.gradient.ubound(0); ++r)
            for (int c = maps.gradient.lbound(1); c <= maps.gradient.ubound(1); ++c)
                maps.gradient(r, c)(1) = static_cast<unsigned char>(c < column ? left : right);
    }
    void valleyAt(int column, int value)
    {
        for (int r = maps.gradient.lbound(0); r <= maps.gradient.ubound(0); ++r)
            maps.gradient(r, column)(1) = static_cast<unsigned char>(value);
    }
    void edgeWidth(int pixels) { maps.edgeWidth = static_cast<unsigned char>(pixels); }

    /// What the selection edit leaves for a stroke whose selection is the '#' pixels: selection
    /// parameters, selection bytes and change box, and, when it writes, the statuses in a new undo
    /// group. A local selection starts from a cleared array; an exact one clears its rectangle
    /// (here the whole image).
    void stroke(const Drawing &painted, int to, unsigned char from,
                SelectScope scope = SelectScope::Exact)
    {
        const classification::SelectMasks masks = classification::selectMasks(to, int(scope));
        state.selection = {to, int(scope), masks.toMask, from, masks.fromMask};
        state.selectionBox = tessel::utility::emptyRect();
        if (scope == SelectScope::Local)
            state.selectionArray = 0;
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                const unsigned char s = status(r, c);
                unsigned char &byte = state.selectionArray(r, c);
                if (painted[r][c] == '#'
                    && classification::matchesStatus(s, from, masks.fromMask)) {
                    byte = classification::newStatus(s, static_cast<unsigned char>(to),
                                                     masks.toMask);
                    tessel::utility::includePoint(state.selectionBox, Index2(r, c));
                } else {
                    byte = 0;
                }
            }
        state.undoStack.beginGroup();
        if (to != from)
            classification::applySelection(state, status, masks.toMask);
    }

    void mark(float blendWidth)
    {
        AutoBlend::mark(state, status, maps, blendWidth, ProgressScope());
    }

    Drawing drawing() const
    {
        Drawing rows;
        for (int r = 0; r < height; ++r) {
            std::string row;
            for (int c = 0; c < width; ++c)
                row += letterOf(status(r, c));
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<std::uint8_t> bytes(const ByteArray &array) const
    {
        std::vector<std::uint8_t> all;
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                all.push_back(array(r, c));
        return all;
    }
};

bool sameRect(const tessel::utility::Rect &a, const tessel::utility::Rect &b)
{
    return a.lbound(0) == b.lbound(0) && a.lbound(1) == b.lbound(1) && a.ubound(0) == b.ubound(0)
        && a.ubound(1) == b.ubound(1);
}

Drawing rows(int height, const std::string &row)
{
    return Drawing(std::size_t(height), row);
}

/// `count` copies of `letter`.
std::string run(int count, char letter)
{
    return std::string(std::size_t(count), letter);
}

// A keep area on the left (columns 0..19) and a delete stroke over the right half, meeting
// between columns 19 and 20.
constexpr int sceneWidth = 40;
constexpr int sceneHeight = 8;
constexpr int strokeColumn = 20;
const std::string keepThenOpen = run(strokeColumn, 'k') + run(sceneWidth - strokeColumn, '.');
const std::string paintedRight = run(strokeColumn, '.') + run(sceneWidth - strokeColumn, '#');

enum class LowerSide { Stroke, Keep, Neither };

struct BandCase
{
    int edgeWidth;
    float blendWidth;
    LowerSide lower;
    unsigned char from;
    int firstBlend; // the blend columns of every row
    int lastBlend;
};

std::ostream &operator<<(std::ostream &out, const BandCase &c)
{
    return out << "edge width " << c.edgeWidth << ", blend width " << c.blendWidth << ", lower "
               << int(c.lower) << ", from " << int(c.from);
}

class BlendBand : public ::testing::TestWithParam<BandCase>
{
};

} // namespace

TEST_P(BlendBand, LiesAlongTheMeetingLineWithHalfWidthFromEdgeAndBlendWidth)
{
    const BandCase &c = GetParam();
    Scene scene(rows(sceneHeight, keepThenOpen));
    const int high = 200, low = 50;
    switch (c.lower) {
    case LowerSide::Stroke:
        scene.valleySides(high, low, strokeColumn);
        break;
    case LowerSide::Keep:
        scene.valleySides(low, high, strokeColumn);
        break;
    case LowerSide::Neither:
        scene.valleySides(high, high, strokeColumn);
        break;
    }
    scene.edgeWidth(c.edgeWidth);
    scene.stroke(rows(sceneHeight, paintedRight), 0x04, c.from);
    scene.mark(c.blendWidth);

    const std::string row = run(c.firstBlend, 'k') + run(c.lastBlend - c.firstBlend + 1, 'b')
        + run(sceneWidth - c.lastBlend - 1, 'd');
    EXPECT_EQ(scene.drawing(), rows(sceneHeight, row));
}

// The band's half-width is trunc(edge width * blend width / 2 + 0.49) around the contact pixel
// with the lower valley term: column 20 on the stroke's side, 19 on the keep side, both when equal.
INSTANTIATE_TEST_SUITE_P(
    AutoBlend, BlendBand,
    ::testing::Values(BandCase {4, 1.0f, LowerSide::Stroke, allClasses, 18, 22},
                      BandCase {4, 1.0f, LowerSide::Keep, allClasses, 17, 21},
                      BandCase {4, 1.0f, LowerSide::Neither, allClasses, 17, 22},
                      BandCase {4, 2.0f, LowerSide::Stroke, allClasses, 16, 24},
                      BandCase {6, 1.5f, LowerSide::Stroke, allClasses, 16, 24},
                      BandCase {10, 1.0f, LowerSide::Keep, allClasses, 14, 24},
                      BandCase {3, 1.0f, LowerSide::Stroke, allClasses, 19, 21},
                      BandCase {2, 0.5f, LowerSide::Stroke, allClasses, 20, 20},
                      BandCase {0, 3.0f, LowerSide::Neither, allClasses, 19, 20},
                      BandCase {255, 1.0f, LowerSide::Stroke, allClasses, 0, sceneWidth - 1},
                      // A stroke that protects keep still lays blend over keep pixels.
                      BandCase {4, 2.0f, LowerSide::Stroke, 0x0d, 16, 24},
                      BandCase {4, 1.0f, LowerSide::Keep, 0x0d, 17, 21}));

TEST(AutoBlend, BandFollowsTheValleyWhereTheFloodsMeet)
{
    // Keep on the left, the stroke on the right, open pixels between them. The valley term is
    // high everywhere but in a valley at columns 19 (20) and 20 (40): the keep basin takes column
    // 19, the stroke's basin column 20, and the blend lies around column 19, the lower side.
    const std::string statuses = run(6, 'k') + run(28, '.') + run(6, '.');
    const std::string painted = run(34, '.') + run(6, '#');
    Scene scene(rows(6, statuses));
    scene.valleySides(200, 200, 0);
    scene.valleyAt(19, 20);
    scene.valleyAt(20, 40);
    scene.edgeWidth(4);
    scene.stroke(rows(6, painted), 0x04, allClasses);
    scene.mark(1.0f);

    const std::string expected
        = run(6, 'k') + run(11, '.') + run(5, 'b') + run(12, '.') + run(6, 'd');
    EXPECT_EQ(scene.drawing(), rows(6, expected));
}

TEST(AutoBlend, BarriersAreNeverWrittenAndStopTheFlood)
{
    // A forced-edge keep column inside the band's reach and a protected column that the stroke
    // skipped: the band passes around them.
    {
        const std::string statuses = run(18, 'k') + "Kk" + ".." + "P" + run(17, '.');
        Scene scene(rows(6, statuses));
        scene.valleySides(200, 50, strokeColumn);
        scene.edgeWidth(4);
        scene.stroke(rows(6, paintedRight), 0x04, allClasses);
        scene.mark(2.0f);
        const std::string expected = run(16, 'k') + "bbKbbbPbb" + run(15, 'd');
        EXPECT_EQ(scene.drawing(), rows(6, expected));
    }
    // A forced-edge line between keep and the stroke: the stroke never meets keep, no band.
    {
        const std::string statuses = run(18, 'k') + "F" + run(21, '.');
        const std::string painted = run(19, '.') + run(21, '#');
        Scene scene(rows(6, statuses));
        scene.edgeWidth(4);
        scene.stroke(rows(6, painted), 0x04, allClasses);
        scene.mark(2.0f);
        EXPECT_EQ(scene.drawing(), rows(6, run(18, 'k') + "F" + run(21, 'd')));
    }
}

TEST(AutoBlend, TheSeamWithOlderMarksOfTheStrokesClassCloses)
{
    // Older delete on the left, four open columns, the stroke on the right: the bands where the
    // two delete basins meet are delete, not blend, and close the gap.
    const std::string statuses = run(18, 'd') + run(22, '.');
    const std::string painted = run(22, '.') + run(18, '#');
    Scene scene(rows(6, statuses));
    scene.edgeWidth(4);
    scene.stroke(rows(6, painted), 0x04, allClasses);
    // Selection bytes left over from an earlier edit outside the change box are not the stroke.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 18; ++c)
            scene.state.selectionArray(r, c) = 0x04;
    scene.mark(1.0f);
    EXPECT_EQ(scene.drawing(), rows(6, run(40, 'd')));
}

TEST(AutoBlend, OlderMarksMeetTheOtherClassOnlyWhereTheStrokeChanged)
{
    // Top: keep beside an older delete area; bottom: keep beside the stroke. Equal valley terms,
    // so bands lie on both sides; a band reaches one pixel around its centre (3 x 3).
    const Drawing statuses = {
        run(15, 'k') + run(15, 'd'), run(15, 'k') + run(15, 'd'), run(15, 'k') + run(15, 'd'),
        run(15, 'k') + run(15, 'd'), run(15, 'k') + run(15, 'd'), run(15, 'k') + run(15, '.'),
        run(15, 'k') + run(15, '.'), run(15, 'k') + run(15, '.'), run(15, 'k') + run(15, '.'),
        run(15, 'k') + run(15, '.'),
    };
    Drawing painted(5, run(30, '.'));
    for (int r = 0; r < 5; ++r)
        painted.push_back(run(15, '.') + run(15, '#'));
    Scene scene(statuses);
    scene.edgeWidth(2);
    scene.stroke(painted, 0x04, allClasses);
    scene.mark(1.0f);

    // Row 3 and 4: the delete band of the seam (rows 3 to 6, from column 14) turned keep to
    // delete, then blend from the stroke's contacts with keep (rows 4 to 9, columns 13 to 16)
    // and, in row 3, from the older area's contacts with keep where the stroke's band had written.
    Drawing expected = {
        run(15, 'k') + run(15, 'd'),
        run(15, 'k') + run(15, 'd'),
        run(15, 'k') + run(15, 'd'),
        run(14, 'k') + run(3, 'b') + run(13, 'd'),
    };
    for (int r = 4; r < 10; ++r)
        expected.push_back(run(13, 'k') + run(4, 'b') + run(13, 'd'));
    EXPECT_EQ(scene.drawing(), expected);
}

namespace {

struct WidthZeroCase
{
    const char *what;
    SelectScope scope;
    Drawing statuses;
    Drawing expected;
};

// A ring stroke of delete with a hole, open pixels between it and keep.
const Drawing ringStroke = {
    "..................", "........########..", "........########..", "........##....##..",
    "........##....##..", "........########..", "........########..", "..................",
};
const Drawing ringStatuses = rows(8, "kkkk..............");
const Drawing ringFilled = {
    "kkkk..............", "kkkk....dddddddd..", "kkkk....dddddddd..", "kkkk....dddddddd..",
    "kkkk....dddddddd..", "kkkk....dddddddd..", "kkkk....dddddddd..", "kkkk..............",
};
const Drawing ringOpen = {
    "kkkk..............", "kkkk....dddddddd..", "kkkk....dddddddd..", "kkkk....dd....dd..",
    "kkkk....dd....dd..", "kkkk....dddddddd..", "kkkk....dddddddd..", "kkkk..............",
};
const Drawing ringWithKeepInHole = {
    "kkkk..............", "kkkk..............", "kkkk..............", "kkkk..............",
    "kkkk.........k....", "kkkk..............", "kkkk..............", "kkkk..............",
};
const Drawing ringWithKeepInHoleAfter = {
    "kkkk..............", "kkkk....dddddddd..", "kkkk....dddddddd..", "kkkk....dd....dd..",
    "kkkk....dd...kdd..", "kkkk....dddddddd..", "kkkk....dddddddd..", "kkkk..............",
};
const Drawing ringWithFlagInHole = {
    "kkkk..............", "kkkk..............", "kkkk..............", "kkkk.......F......",
    "kkkk..............", "kkkk..............", "kkkk..............", "kkkk..............",
};
const Drawing ringWithFlagInHoleAfter = {
    "kkkk..............", "kkkk....dddddddd..", "kkkk....dddddddd..", "kkkk....dd.F..dd..",
    "kkkk....dd....dd..", "kkkk....dddddddd..", "kkkk....dddddddd..", "kkkk..............",
};

std::ostream &operator<<(std::ostream &out, const WidthZeroCase &c)
{
    return out << c.what;
}

class BlendWidthZero : public ::testing::TestWithParam<WidthZeroCase>
{
};

} // namespace

TEST_P(BlendWidthZero, DrawsNoBand)
{
    const WidthZeroCase &c = GetParam();
    Scene scene(c.statuses);
    scene.edgeWidth(8);
    scene.stroke(ringStroke, 0x04, allClasses, c.scope);
    const std::vector<std::uint8_t> selectionBefore = scene.bytes(scene.state.selectionArray);
    const tessel::utility::Rect boxBefore = scene.state.selectionBox;
    scene.state.dirty.take();

    scene.mark(0.0f);
    EXPECT_EQ(scene.drawing(), c.expected);
    if (c.scope == SelectScope::Exact) {
        EXPECT_EQ(scene.bytes(scene.state.selectionArray), selectionBefore);
        EXPECT_TRUE(sameRect(scene.state.selectionBox, boxBefore));
        EXPECT_FALSE(scene.state.dirty.isSet()) << "nothing is applied";
    }
}

// An exact stroke with blend width 0 changes nothing; a local one takes over the holes that only
// it encloses, and never the open pixels outside it. A hole that keep reaches, or that touches a
// barrier (a forced-edge pixel), is not enclosed by the stroke alone and stays open.
INSTANTIATE_TEST_SUITE_P(
    AutoBlend, BlendWidthZero,
    ::testing::Values(WidthZeroCase {"exact", SelectScope::Exact, ringStatuses, ringOpen},
                      WidthZeroCase {"local", SelectScope::Local, ringStatuses, ringFilled},
                      WidthZeroCase {"local, keep in the hole", SelectScope::Local,
                                     ringWithKeepInHole, ringWithKeepInHoleAfter},
                      WidthZeroCase {"local, forced edge in the hole", SelectScope::Local,
                                     ringWithFlagInHole, ringWithFlagInHoleAfter}),
    [](const ::testing::TestParamInfo<WidthZeroCase> &info) {
        return "case" + std::to_string(info.index);
    });

TEST(AutoBlend, StrokesThatLeaveNothingToMark)
{
    struct Case
    {
        const char *what;
        int to;
        unsigned char from;
    };
    // Keep protected and painted only over keep: an empty change box. Erase and blend strokes:
    // only keep and delete strokes are marked.
    const Case cases[] = {
        {"empty change box", 0x04, 0x0d},
        {"erase stroke", 0x01, allClasses},
        {"blend stroke", 0x08, allClasses},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene(rows(sceneHeight, run(sceneWidth, 'k')));
        scene.edgeWidth(4);
        scene.stroke(rows(sceneHeight, paintedRight), c.to, c.from);
        const Drawing before = scene.drawing();
        const std::vector<std::uint8_t> selectionBefore = scene.bytes(scene.state.selectionArray);
        scene.state.dirty.take();
        scene.mark(2.0f);
        EXPECT_EQ(scene.drawing(), before);
        EXPECT_EQ(scene.bytes(scene.state.selectionArray), selectionBefore);
        EXPECT_FALSE(scene.state.dirty.isSet());
    }
}

TEST(AutoBlend, TheSelectionKeepsTheBandsAndTheBoxGrowsOverThem)
{
    Scene scene(rows(sceneHeight, keepThenOpen));
    scene.valleySides(50, 200, strokeColumn);
    scene.edgeWidth(4);
    scene.stroke(rows(sceneHeight, paintedRight), 0x04, allClasses);
    scene.state.dirty.take();
    scene.mark(2.0f); // blend around column 19: columns 15 to 23

    const tessel::utility::Rect &box = scene.state.selectionBox;
    EXPECT_EQ(box.lbound(0), 0);
    EXPECT_EQ(box.ubound(0), sceneHeight - 1);
    EXPECT_EQ(box.lbound(1), 15);
    EXPECT_EQ(box.ubound(1), sceneWidth - 1);
    EXPECT_EQ(scene.state.selectionArray(3, 15), 0x08);
    EXPECT_EQ(scene.state.selectionArray(3, 23), 0x08);
    EXPECT_EQ(scene.state.selectionArray(3, 24), 0x04);
    EXPECT_EQ(scene.state.selectionArray(3, 14), 0x00);
    const tessel::utility::Rect dirty = scene.state.dirty.take();
    EXPECT_TRUE(sameRect(dirty, box));
}

TEST(AutoBlend, UndoAndRedoRestoreEveryByte)
{
    // Flags, blend and protected pixels on both sides of the meeting line.
    const Drawing statuses = {
        run(12, 'k') + "KkkkbD.." + "Pbk." + run(16, '.'),
        run(12, 'k') + "kkKkb..Q" + "..F." + run(16, '.'),
        run(12, 'k') + "kkkk...." + "b..d" + run(16, '.'),
        run(12, 'k') + "Kkkk.d.." + ".Pb." + run(16, '.'),
        run(12, 'k') + "kkkk...." + "...." + run(16, '.'),
    };
    Scene scene(statuses);
    scene.valleySides(200, 50, strokeColumn);
    scene.edgeWidth(6);
    const std::vector<std::uint8_t> before = scene.bytes(scene.status);
    scene.stroke(rows(5, paintedRight), 0x04, 0x0d);
    const std::vector<std::uint8_t> stroked = scene.bytes(scene.status);
    scene.mark(2.0f);
    const std::vector<std::uint8_t> marked = scene.bytes(scene.status);
    ASSERT_NE(marked, stroked);
    ASSERT_EQ(scene.state.undoStack.undoCount(), 1) << "the marking joins the stroke's group";

    scene.state.undoStack.undo(scene.state.dirty);
    EXPECT_EQ(scene.bytes(scene.status), before);
    scene.state.undoStack.redo(scene.state.dirty);
    EXPECT_EQ(scene.bytes(scene.status), marked);
}

TEST(AutoBlend, EmptyMapsFloodFlatAndMarkTheContactPixels)
{
    Scene scene(rows(sceneHeight, keepThenOpen));
    scene.maps.gradient.reference(tessel::utility::Pixel3Array());
    scene.maps.edgeWidth.reference(ByteArray());
    scene.stroke(rows(sceneHeight, paintedRight), 0x04, allClasses);
    scene.mark(3.0f);
    const std::string row = run(19, 'k') + "bb" + run(19, 'd');
    EXPECT_EQ(scene.drawing(), rows(sceneHeight, row));
}

TEST(AutoBlend, UnusableWidthsAndScalesDrawNoWideBands)
{
    struct Case
    {
        const char *what;
        float blendWidth;
        float byteScale;
        float imageTol;
        std::string row;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::string noBand = run(20, 'k') + run(20, 'd');
    const Case cases[] = {
        {"NaN blend width", nan, 10.0f, 1.0f, noBand},
        {"blend width -1", -1.0f, 10.0f, 1.0f, noBand},
        {"infinite blend width", inf, 10.0f, 1.0f, run(40, 'b')},
        {"NaN byte scale", 1.0f, nan, 1.0f, run(18, 'k') + "bbbb" + run(18, 'd')},
        {"NaN tolerance", 1.0f, 10.0f, nan, run(18, 'k') + "bbbb" + run(18, 'd')},
        {"infinite byte scale", 1.0f, inf, 4.0f, run(18, 'k') + "bbbb" + run(18, 'd')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene(rows(sceneHeight, keepThenOpen));
        scene.edgeWidth(3);
        scene.maps.byteScale = c.byteScale;
        scene.maps.imageTol = c.imageTol;
        scene.stroke(rows(sceneHeight, paintedRight), 0x04, allClasses);
        scene.mark(c.blendWidth);
        EXPECT_EQ(scene.drawing(), rows(sceneHeight, c.row));
    }
}

TEST(AutoBlend, ALocalStrokeTakesItsHolesAndLaysItsBand)
{
    // The ring's basin and keep's share the gap by distance and meet between columns 5 and 6;
    // equal valley terms put a band of one pixel's reach around both. Rows 0 and 7, where the
    // basins also meet around the ring, are left out of the comparison.
    Scene scene(ringStatuses);
    scene.edgeWidth(2);
    scene.stroke(ringStroke, 0x04, allClasses, SelectScope::Local);
    scene.mark(1.0f);
    const Drawing drawing = scene.drawing();
    for (int r = 2; r <= 5; ++r)
        EXPECT_EQ(drawing[std::size_t(r)], "kkkkbbbbdddddddd..") << "row " << r;
}
