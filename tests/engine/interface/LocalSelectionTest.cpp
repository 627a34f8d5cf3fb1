// The local scope of a stroke on hand-made label images: which pixels the floods and the growth
// over touched labels select.

#include "engine/interface/LocalSelection.h"
#include "engine/interface/MaskRegion.h"
#include "engine/interface/SessionState.h"
#include "engine/interface/StatusEdit.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using tessel::utility::ByteArray;
using tessel::utility::IntArray;
using Drawing = std::vector<std::string>;

constexpr unsigned char unassigned = 0x01;
constexpr unsigned char keep = 0x02;
constexpr unsigned char drop = 0x04;
/// A stroke that may change unassigned, delete and blend pixels: keep is protected.
constexpr unsigned char keepProtected = 0x01 | 0x04 | 0x08;
/// Label '9' in a drawing: a label of a long session, far beyond the others.
constexpr int highLabel = INT_MAX - 1;

int labelOf(char digit)
{
    return digit == '9' ? highLabel : digit - '0';
}

struct LocalCase
{
    const char *name;
    int level; ///< the session level the stroke selects in
    float imageTol; ///< regions take part above 1
    Drawing fine; ///< fine labels, one digit per pixel
    Drawing levels; ///< level labels
    Drawing status; ///< '.' unassigned, 'k' keep
    Drawing stroke; ///< '#' painted
    Drawing expected; ///< 'x' selected
};

GLIM_CASE_NAME(LocalCase, name);

class LocalSelection : public ::testing::TestWithParam<LocalCase>
{
protected:
    static IntArray labels(const Drawing &rows)
    {
        IntArray a(int(rows.size()), int(rows[0].size()));
        for (int r = 0; r < a.extent(0); ++r)
            for (int c = 0; c < a.extent(1); ++c)
                a(r, c) = labelOf(rows[std::size_t(r)][std::size_t(c)]);
        return a;
    }
    static ByteArray bytes(const Drawing &rows, char set, unsigned char yes, unsigned char no)
    {
        ByteArray a(int(rows.size()), int(rows[0].size()));
        for (int r = 0; r < a.extent(0); ++r)
            for (int c = 0; c < a.extent(1); ++c)
                a(r, c) = rows[std::size_t(r)][std::size_t(c)] == set ? yes : no;
        return a;
    }
};

TEST_P(LocalSelection, SelectsTheConnectedPixelsOfTheLabelsUnderTheStroke)
{
    const LocalCase &t = GetParam();
    const int rows = int(t.status.size());
    const int columns = int(t.status[0].size());
    tessel::utility::RgbaArray rgba(rows, columns);
    rgba = tessel::utility::Rgba8(255, 255, 255, 255);
    classification::SessionState state(rgba);

    IntArray fine = labels(t.fine);
    state.segmentation.fineLabels().reference(fine);
    state.segmentation.setLabelCount(10);
    state.segmentation.parameters().imageTol = t.imageTol;
    state.levelLabels.reference(labels(t.levels));
    state.levelLabelCount = 10;
    state.sessionLevel = t.level; // current: no partition is derived
    state.selection = {drop, int(classification::SelectScope::Local), 0x0f, keepProtected, 0x3f};

    const ByteArray status = bytes(t.status, 'k', keep, unassigned);
    nymask::MaskRegion stroke;
    stroke.rect = tessel::utility::Rect(tessel::utility::Index2(0, 0),
                                        tessel::utility::Index2(rows - 1, columns - 1));
    stroke.hasMask = true;
    stroke.mask.reference(bytes(t.stroke, '#', 1, 0));
    tessel::utility::ProgressScope steps;
    classification::selectLocal(state, status, stroke, t.level, steps);

    Drawing selected;
    for (int r = 0; r < rows; ++r) {
        std::string row;
        for (int c = 0; c < columns; ++c)
            row += state.selectionArray(r, c) != 0 ? 'x' : '.';
        selected.push_back(row);
    }
    EXPECT_EQ(selected, t.expected);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (state.selectionArray(r, c) != 0) {
                EXPECT_EQ(state.selectionArray(r, c), drop) << "(" << r << ", " << c << ")";
            }
}

INSTANTIATE_TEST_SUITE_P(
    HandMade, LocalSelection,
    ::testing::Values(
        // Strength 0 with regions: the flood stays in the fine region under the stroke although
        // the level labels are one class.
        LocalCase {"FineLabelsWhenRegionsTakePart",
                   -1,
                   1.5f,
                   {"0011", "0011"},
                   {"0000", "0000"},
                   {"....", "...."},
                   {"#...", "...."},
                   {"xx..", "xx.."}},
        // Without regions the same stroke follows the level labels.
        LocalCase {"LevelLabelsWithoutRegions",
                   -1,
                   1.0f,
                   {"0011", "0011"},
                   {"0001", "0011"},
                   {"....", "...."},
                   {"#...", "...."},
                   {"xxx.", "xx.."}},
        // Seeds in labels 0 and 1; label 0 goes on beyond label 1 and is reached only by the
        // growth over touched labels. Label 2 was not touched and stops it.
        LocalCase {"GrowthOverTouchedLabels",
                   0,
                   1.0f,
                   {"000000", "000000"},
                   {"010020", "222222"},
                   {"......", "......"},
                   {"##....", "......"},
                   {"xxxx..", "......"}},
        // Protected keep inside the seed's label: the flood does not pass through it.
        LocalCase {"ProtectedKeepStopsTheFlood",
                   0,
                   1.0f,
                   {"00000", "00000"},
                   {"00000", "00000"},
                   {"..k..", "kkkkk"},
                   {"#....", "....."},
                   {"xx...", "....."}},
        // Protected keep inside a touched label: the growth does not pass through it either.
        LocalCase {"ProtectedKeepStopsTheGrowth",
                   0,
                   1.0f,
                   {"00000", "00000"},
                   {"01000", "11111"},
                   {"...k.", "kkkkk"},
                   {"##...", "....."},
                   {"xxx..", "....."}},
        // A painted protected pixel is no seed.
        LocalCase {"PaintedProtectedPixelIsNoSeed",
                   0,
                   1.0f,
                   {"000", "000"},
                   {"000", "111"},
                   {"k..", "..."},
                   {"#..", "..."},
                   {"...", "..."}},
        // Labels far apart in value (a long session's numbering) grow alike.
        LocalCase {"LabelsFarApartInValue",
                   0,
                   1.0f,
                   {"000000", "000000"},
                   {"909919", "111111"},
                   {"......", "......"},
                   {"##....", "......"},
                   {"xxxx..", "......"}}),
    [](const ::testing::TestParamInfo<LocalCase> &info) { return info.param.name; });

} // namespace
