/*
 * Tests the build of a colour pyramid from the border pixels of one class inside a model
 * rectangle. The pyramid is built, sampled and halved. Level 0 sums the red, green, blue and count
 * of border pixels into 2 x 2 cells. Each later level halves the previous one until a single cell
 * is left. sampleOctaves mixes cells from level 0 upwards with falling weights. The tests also
 * cover progress reports, cancelling through the report sink, and rejecting colour images that do
 * not cover the model rectangle.
 */
#include "engine/matting/OctavePyramid.h"

#include "engine/matting/RecordingSink.h"

#include <gtest/gtest.h>

using classification::buildOctavePyramid;
using classification::halveOctave;
using classification::OctaveCell;
using classification::OctaveCellList;
using classification::OctaveLevel;
using classification::OctavePyramid;
using classification::sampleOctaves;
using tessel::utility::ByteArray;
using tessel::utility::Colour;
using tessel::utility::ColourArray;
using tessel::utility::Index2;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

namespace {

// K and D are the keep and delete class bits; each build passes one of them as the class whose
// border pixels feed the pyramid.
constexpr unsigned char K = 0x02;
constexpr unsigned char D = 0x04;

// Bytes blue, green, red, alpha.
Colour<unsigned char> rgb(int red, int green, int blue)
{
    // The arguments are reversed here so callers can write red first; alpha is always full.
    return Colour<unsigned char>(blue, green, red, 255);
}

// 4 x 4: keep in columns 0-1, delete in columns 2-3. The keep border is column 1 with reds
// 10, 20, 30, 40 down the rows; the delete border is column 2.
class TwoHalves : public ::testing::Test
{
protected:
    // The model rectangle covers the whole 4 x 4 image, so every pixel's neighbours take part in
    // the border test.
    TwoHalves() : status(4, 4), colours(4, 4), model(Index2(0, 0), Index2(3, 3))
    {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                // Work marks above the class nibble must not matter.
                status(r, c) = (c < 2 ? K : D) | 0x80;
                // Only column 1 gets a red that depends on the row; every other column is red 200.
                // Green is 1 and blue 2 everywhere, so the cell sums show exactly which pixels
                // were counted.
                colours(r, c) = rgb(c == 1 ? 10 * (r + 1) : 200, 1, 2);
            }
        }
    }

    ByteArray status;
    ColourArray<unsigned char> colours;
    Rect model;
};

// An OctaveCell holds four floats: summed red, green, blue and the number of pixels added. Exact
// comparison works because the sums are small whole numbers or the same float expressions.
void expectCell(const OctaveCell &actual, float r, float g, float b, float count)
{
    EXPECT_EQ(actual(0), r);
    EXPECT_EQ(actual(1), g);
    EXPECT_EQ(actual(2), b);
    EXPECT_EQ(actual(3), count);
}

} // namespace

TEST_F(TwoHalves, BorderPixelsFillLevelZeroAndHalveToOneCell)
{
    OctavePyramid pyramid;
    // Level 0 already has 2 x 2 pixel cells, so the 4 x 4 model gives indices 0..1. Cell (0, 0)
    // sums keep-border pixels (0, 1) and (1, 1): red 10 + 20 = 30, green 2, blue 4, count 2.
    buildOctavePyramid<unsigned char>(status, model, K, pyramid, colours, ProgressScope());
    ASSERT_EQ(pyramid.size(), 2u);
    const OctaveLevel &level0 = pyramid[0];
    EXPECT_EQ(level0.lbound(0), 0);
    EXPECT_EQ(level0.ubound(0), 1);
    EXPECT_EQ(level0.ubound(1), 1);
    expectCell(level0(0, 0), 30, 2, 4, 2);
    // Cell (1, 0) covers rows 2-3: red 30 + 40 = 70.
    expectCell(level0(1, 0), 70, 2, 4, 2);
    // Cell (0, 1) covers the delete columns 2-3, so no keep-border pixel reaches it.
    expectCell(level0(0, 1), 0, 0, 0, 0);
    const OctaveLevel &level1 = pyramid[1];
    EXPECT_EQ(level1.extent(0), 1);
    EXPECT_EQ(level1.extent(1), 1);
    // Level 1 merges the two filled cells: red 30 + 70 = 100, count 2 + 2 = 4. The pyramid stops
    // once one cell is left.
    expectCell(level1(0, 0), 100, 4, 8, 4);
}

TEST_F(TwoHalves, DeleteBorderIsTheColumnNextToKeep)
{
    OctavePyramid pyramid;
    // With D as the class, the border is column 2, whose pixels are all red 200, so each
    // right-hand cell sums two of them: 400. The keep-side cells stay zero.
    buildOctavePyramid<unsigned char>(status, model, D, pyramid, colours, ProgressScope());
    ASSERT_EQ(pyramid.size(), 2u);
    expectCell(pyramid[0](0, 1), 400, 2, 4, 2);
    expectCell(pyramid[0](1, 1), 400, 2, 4, 2);
    expectCell(pyramid[0](0, 0), 0, 0, 0, 0);
}

TEST_F(TwoHalves, SamplingDescendsUntilEnoughWeight)
{
    OctavePyramid pyramid;
    buildOctavePyramid<unsigned char>(status, model, K, pyramid, colours, ProgressScope());
    // (1, 1): level 0 gives cell (0, 0) / 16, weight 1/8 (8 x 1/8 is not above 2); level 1 adds
    // the single cell / 256 and stops (64 x 9/64 = 9).
    const OctaveCell a = sampleOctaves(1.0f, 1.0f, pyramid);
    expectCell(a, 30.0f / 16 + 100.0f / 256, 2.0f / 16 + 4.0f / 256, 4.0f / 16 + 8.0f / 256,
               2.0f / 16 + 4.0f / 256);
    // (3, 0): fx = 0.5 splits between column cells 0 and trunc(0.5) = 0; rows 1 and 2 -> 1.
    const OctaveCell b = sampleOctaves(3.0f, 0.0f, pyramid);
    // Row 3 takes its level 0 share from cell row 1, so red 70 replaces 30 while the level 1 term
    // is unchanged.
    expectCell(b, 70.0f / 16 + 100.0f / 256, 2.0f / 16 + 4.0f / 256, 4.0f / 16 + 8.0f / 256,
               2.0f / 16 + 4.0f / 256);
}

TEST_F(TwoHalves, ProgressReachesAQuarterThenHalvesTowardsTheMiddleThenEnds)
{
    mattingtest::RecordingSink sink;
    OctavePyramid pyramid;
    buildOctavePyramid<unsigned char>(status, model, K, pyramid, colours,
                                      ProgressScope(&sink, 0.0f, 1.0f));
    // There are three reports: 0.25 after level 0, then 0.375 (halfway from 0.25 towards 0.5) for
    // the single halving, then 1.0 at the end.
    ASSERT_EQ(sink.fractions.size(), 3u);
    EXPECT_FLOAT_EQ(sink.fractions[0], 0.25f);
    EXPECT_FLOAT_EQ(sink.fractions[1], 0.375f);
    EXPECT_FLOAT_EQ(sink.fractions[2], 1.0f);
}

TEST_F(TwoHalves, CancelFromAReportEndsTheBuild)
{
    // The sink throws on its first report, the 0.25 after level 0, and the test expects NyExCancel
    // to escape buildOctavePyramid.
    mattingtest::RecordingSink sink(1);
    OctavePyramid pyramid;
    EXPECT_THROW(buildOctavePyramid<unsigned char>(status, model, K, pyramid, colours,
                                                   ProgressScope(&sink, 0.0f, 1.0f)),
                 NyExCancel);
}

TEST(OctavePyramid, ClassWithoutBorderGivesAnEmptyPyramid)
{
    ByteArray status(4, 4);
    ColourArray<unsigned char> colours(4, 4);
    colours = rgb(9, 9, 9);
    const Rect model(Index2(0, 0), Index2(3, 3));
    struct Case
    {
        const char *what;
        unsigned char fill;
        unsigned char classBit;
    };
    // All delete with class keep gives no class pixel at all. All keep gives no pixel of the other
    // class next to any keep pixel, so none is a border.
    for (const Case &c : {Case {"no keep at all", D, K}, Case {"keep only", K, K}}) {
        status = c.fill;
        mattingtest::RecordingSink sink;
        OctavePyramid pyramid(3); // stale levels are replaced
        buildOctavePyramid<unsigned char>(status, model, c.classBit, pyramid, colours,
                                          ProgressScope(&sink, 0.0f, 1.0f));
        EXPECT_TRUE(pyramid.empty()) << c.what;
        // Sampling an empty pyramid gives an all-zero cell rather than failing.
        expectCell(sampleOctaves(1.0f, 2.0f, pyramid), 0, 0, 0, 0);
        // Only the level 0 report of 0.25 is made; there is no final 1.0 for an empty pyramid.
        ASSERT_EQ(sink.fractions.size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(sink.fractions[0], 0.25f);
    }
}

TEST(OctavePyramid, NeighboursOutsideTheModelRectangleDoNotMakeABorder)
{
    ByteArray status(6, 6);
    status = D;
    // A 4 x 4 keep block sits inside a delete ring one pixel wide.
    status(blitz::Range(1, 4), blitz::Range(1, 4)) = K;
    ColourArray<unsigned char> colours(6, 6);
    colours = rgb(9, 9, 9);
    OctavePyramid pyramid;
    // Inside (1, 1)-(4, 4) every keep pixel has only keep neighbours.
    buildOctavePyramid<unsigned char>(status, Rect(Index2(1, 1), Index2(4, 4)), K, pyramid, colours,
                                      ProgressScope());
    EXPECT_TRUE(pyramid.empty());
    // One pixel wider, the ring's keep pixels are borders.
    buildOctavePyramid<unsigned char>(status, Rect(Index2(0, 0), Index2(5, 5)), K, pyramid, colours,
                                      ProgressScope());
    ASSERT_FALSE(pyramid.empty());
    // The border is the block's outer ring, 16 - 4 = 12 pixels, which is the count in the single
    // top cell.
    EXPECT_EQ(pyramid.back()(pyramid.back().lbound())(3), 12.0f);
}

TEST(OctavePyramid, OneRowStillHalvesToASingleCell)
{
    ByteArray status(1, 9);
    // Blitz comma initialiser: columns 0-3 keep, 4-8 delete.
    status = K, K, K, K, D, D, D, D, D;
    ColourArray<unsigned char> colours(1, 9);
    colours = rgb(50, 60, 70);
    OctavePyramid pyramid;
    buildOctavePyramid<unsigned char>(status, Rect(Index2(0, 0), Index2(0, 8)), K, pyramid, colours,
                                      ProgressScope());
    ASSERT_EQ(pyramid.size(), 4u); // columns 0-4, 0-2, 0-1, 0-0
    // Nine columns give ceil(9 / 2) = 5 cells at level 0, then 3, 2 and 1; the single row stays
    // one row throughout.
    EXPECT_EQ(pyramid[0].extent(1), 5);
    EXPECT_EQ(pyramid[1].extent(1), 3);
    EXPECT_EQ(pyramid[2].extent(1), 2);
    EXPECT_EQ(pyramid[3].extent(0), 1);
    EXPECT_EQ(pyramid[3].extent(1), 1);
    expectCell(pyramid[3](0, 0), 50, 60, 70, 1); // only (0, 3) is a keep border pixel
    // Column 3 falls in level 0 cell column 1, which covers columns 2-3.
    expectCell(pyramid[0](0, 1), 50, 60, 70, 1);
}

TEST(OctavePyramid, LevelsCoverTheModelRectangleHalved)
{
    ByteArray status(10, 12);
    status = D;
    status(blitz::Range(4, 6), blitz::Range(6, 8)) = K;
    ColourArray<unsigned short> colours(10, 12);
    // Constructor order is blue, green, red, alpha, so red is 60000 and leads the expected sum.
    colours = Colour<unsigned short>(1000, 2000, 60000, 65535);
    OctavePyramid pyramid;
    buildOctavePyramid<unsigned short>(status, Rect(Index2(3, 5), Index2(8, 9)), K, pyramid,
                                       colours, ProgressScope());
    ASSERT_FALSE(pyramid.empty());
    // Level 0 bounds are the model bounds halved: rows 3..8 become 1..4 and columns 5..9 become
    // 2..4.
    EXPECT_EQ(pyramid[0].lbound(0), 1);
    EXPECT_EQ(pyramid[0].lbound(1), 2);
    EXPECT_EQ(pyramid[0].ubound(0), 4);
    EXPECT_EQ(pyramid[0].ubound(1), 4);
    // 8 border pixels around the keep centre (4..6, 6..8), 16-bit samples summed as they are.
    const OctaveCell &top = pyramid.back()(pyramid.back().lbound());
    expectCell(top, 8 * 60000.0f, 8 * 2000.0f, 8 * 1000.0f, 8);
}

TEST(OctavePyramid, ModelRectangleOutsideTheImagesIsRejected)
{
    ByteArray status(4, 4);
    status = K;
    ColourArray<unsigned char> colours(3, 4);
    OctavePyramid pyramid;
    // The colour image has only 3 rows while the model rectangle reaches row 3, so the call throws
    // std::invalid_argument.
    EXPECT_THROW(buildOctavePyramid<unsigned char>(status, Rect(Index2(0, 0), Index2(3, 3)), K,
                                                   pyramid, colours, ProgressScope()),
                 std::invalid_argument);
}

TEST(HalveOctave, CellsMergeInListOrder)
{
    OctaveLevel level(4, 4);
    level = OctaveCell(0.0f);
    // Parents are found by halving indices: (3, 3) and (2, 2) go to (1, 1); (0, 1) and (1, 0) go
    // to (0, 0).
    const OctaveCellList cells {Index2(3, 3), Index2(0, 1), Index2(2, 2), Index2(1, 0)};
    level(3, 3) = OctaveCell(1, 2, 3, 1);
    level(0, 1) = OctaveCell(10, 20, 30, 2);
    level(2, 2) = OctaveCell(100, 200, 300, 3);
    level(1, 0) = OctaveCell(1000, 2000, 3000, 4);
    OctaveLevel next;
    // nextCells starts with a stale entry. After the call it holds exactly the two parents, in the
    // order they are first reached from the list.
    OctaveCellList nextCells {Index2(9, 9)};
    halveOctave(level, cells, next, nextCells);
    ASSERT_EQ(nextCells.size(), 2u);
    EXPECT_EQ(nextCells[0](0), 1);
    EXPECT_EQ(nextCells[0](1), 1);
    EXPECT_EQ(nextCells[1](0), 0);
    EXPECT_EQ(nextCells[1](1), 0);
    EXPECT_EQ(next.extent(0), 2);
    // (1, 1) sums (3, 3) and (2, 2): red 1 + 100, count 1 + 3 = 4. (0, 0) sums the other two,
    // count 2 + 4 = 6.
    expectCell(next(1, 1), 101, 202, 303, 4);
    expectCell(next(0, 0), 1010, 2020, 3030, 6);
    // A parent cell with no listed child stays zero.
    expectCell(next(0, 1), 0, 0, 0, 0);
}
