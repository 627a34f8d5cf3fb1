/*
 * Checks the median reductions by 2, 4 and 8 and the equal-size copy on RGBA8 images. Per channel,
 * each output pixel is the truncated mean of the two middle values of its block's sample set, and
 * blocks of 4 and 8 sample a rounded shape without the corners. When an extent is not a multiple
 * of the factor, the remainder row or column uses the last factor source rows or columns. Random
 * strided images are compared with a sort-based reference. Fixed cases cover ties, outliers,
 * corners and size errors, which are thrown as C strings and leave the target unwritten.
 */
#include "engine/matting/ImageReduction.h"

#include "engine/matting/TestColours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

using tessel::utility::Colour;
using tessel::utility::Rgba8Image;

namespace {

using Pixel = Colour<unsigned char>;

Rgba8Image randomImage(int rows, int columns, std::mt19937 &random, int largest = 255)
{
    // Padding columns make the image a strided view, as caller buffers often are.
    Rgba8Image padded(rows, columns + 3);
    std::uniform_int_distribution<int> byte(0, largest);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns + 3; ++c)
            padded(r, c) = Pixel(byte(random), byte(random), byte(random), byte(random));
    }
    // Keeps the first columns columns of each padded row and reindexes to 0, so the row stride
    // exceeds the width.
    Rgba8Image view = padded(blitz::Range::all(), blitz::Range(0, columns - 1));
    view.reindexSelf(blitz::TinyVector<int, 2>(0, 0));
    return view;
}

// The sample set of one block as (row, column) offsets, written out from its row widths.
std::vector<std::pair<int, int>> sampleOffsets(int factor)
{
    std::vector<std::pair<int, int>> offsets;
    const auto addRow = [&](int row, int first, int last) {
        for (int c = first; c <= last; ++c)
            offsets.emplace_back(row, c);
    };
    // Factor 2 samples all four pixels of the block.
    if (factor == 2) {
        addRow(0, 0, 1);
        addRow(1, 0, 1);
    } else if (factor == 4) {
        // Factor 4 uses rows of widths 2, 4, 4 and 2, twelve samples in all.
        addRow(0, 1, 2);
        addRow(1, 0, 3);
        addRow(2, 0, 3);
        addRow(3, 1, 2);
    } else {
        // first[r] is the row's first column and 7 - first[r] its last, giving widths 4, 6, 8, 8,
        // 8, 8, 6, 4, fifty-two samples; any factor other than 2 or 4 takes this shape.
        const int first[8] = {2, 1, 0, 0, 0, 0, 1, 2};
        for (int r = 0; r < 8; ++r)
            addRow(r, first[r], 7 - first[r]);
    }
    return offsets;
}

// Straightforward reduction: full sort of every channel of every block; the remainder row and
// column take the last `factor` source rows and columns.
Rgba8Image referenceReduction(const Rgba8Image &source, int factor)
{
    const int rows = source.extent(0), columns = source.extent(1);
    // Rounds up, e.g. 5 rows by 2 give 3 target rows.
    const int targetRows = (rows + factor - 1) / factor;
    const int targetColumns = (columns + factor - 1) / factor;
    const std::vector<std::pair<int, int>> offsets = sampleOffsets(factor);
    Rgba8Image result(targetRows, targetColumns);
    for (int i = 0; i < targetRows; ++i) {
        // A block that would run past the end is moved back to end at the last row: with 5 rows
        // and factor 2, i = 2 gives top 3, covering rows 3 and 4.
        const int top = (i + 1) * factor <= rows ? i * factor : rows - factor;
        for (int j = 0; j < targetColumns; ++j) {
            const int left = (j + 1) * factor <= columns ? j * factor : columns - factor;
            for (int channel = 0; channel < 4; ++channel) {
                std::vector<int> values;
                for (const auto &o : offsets)
                    values.push_back(source(top + o.first, left + o.second)(channel));
                std::sort(values.begin(), values.end());
                // Every sample count (4, 12, 52) is even, so the median is the mean of values[m -
                // 1] and values[m]; integer division truncates, e.g. 1 and 2 give 1.
                const std::size_t m = values.size() / 2;
                result(i, j)(channel) = static_cast<unsigned char>((values[m - 1] + values[m]) / 2);
            }
        }
    }
    return result;
}

void reduceBy(int factor, Rgba8Image target, const Rgba8Image &source)
{
    // Any factor other than 2 or 4 selects the reduction by 8.
    switch (factor) {
    case 2:
        tessel::utility::reduceMedian2(target, source);
        break;
    case 4:
        tessel::utility::reduceMedian4(target, source);
        break;
    default:
        tessel::utility::reduceMedian8(target, source);
        break;
    }
}

void expectSameImage(const Rgba8Image &actual, const Rgba8Image &expected)
{
    // Fatal asserts stop before indexing an image of the wrong shape.
    ASSERT_EQ(actual.extent(0), expected.extent(0));
    ASSERT_EQ(actual.extent(1), expected.extent(1));
    for (int r = 0; r < expected.extent(0); ++r) {
        for (int c = 0; c < expected.extent(1); ++c) {
            for (int channel = 0; channel < 4; ++channel)
                ASSERT_EQ(int(actual(r, c)(channel)), int(expected(r, c)(channel)))
                    << "pixel (" << r << ", " << c << ") channel " << channel;
        }
    }
}

} // namespace

// (factor, source rows, source columns, largest sample value: small ones make many ties)
class MedianReduction : public ::testing::TestWithParam<std::tuple<int, int, int, int>>
{
};

TEST_P(MedianReduction, MatchesPerPixelMedians)
{
    const auto [factor, rows, columns, largest] = GetParam();
    // The seed is derived from the parameters, so each case repeats exactly and different cases
    // get different images.
    std::mt19937 random(unsigned(factor * 100003 + rows * 1009 + columns));
    const Rgba8Image source = randomImage(rows, columns, random, largest);
    const Rgba8Image expected = referenceReduction(source, factor);
    Rgba8Image target(expected.extent(0), expected.extent(1));
    // Prefilled with 7, so a target pixel the reduction skips fails the comparison.
    target = Pixel(7, 7, 7, 7);
    reduceBy(factor, target, source);
    expectSameImage(target, expected);
}

// Cases cover exact multiples, remainders on one or both axes, long thin images 1001 pixels long,
// and largest values of 2 or 3 that force many ties.
INSTANTIATE_TEST_SUITE_P(
    BlockSizes, MedianReduction,
    ::testing::Values(std::make_tuple(2, 2, 2, 255), std::make_tuple(2, 3, 3, 255),
                      std::make_tuple(2, 17, 10, 255), std::make_tuple(2, 1001, 5, 255),
                      std::make_tuple(2, 6, 1001, 255), std::make_tuple(4, 4, 4, 255),
                      std::make_tuple(4, 5, 7, 255), std::make_tuple(4, 33, 30, 255),
                      std::make_tuple(4, 64, 65, 255), std::make_tuple(8, 8, 8, 255),
                      std::make_tuple(8, 9, 15, 255), std::make_tuple(8, 61, 67, 255),
                      std::make_tuple(8, 64, 80, 255), std::make_tuple(2, 9, 11, 2),
                      std::make_tuple(4, 21, 37, 3), std::make_tuple(8, 40, 83, 3)));

TEST(MedianReduction, TwoMiddleValuesOfFourAreAveragedAndTruncated)
{
    Rgba8Image source(2, 2);
    source(0, 0) = Pixel(10, 0, 0, 255);
    source(0, 1) = Pixel(20, 0, 1, 255);
    source(1, 0) = Pixel(30, 0, 0, 255);
    source(1, 1) = Pixel(40, 0, 0, 255);
    Rgba8Image target(1, 1);
    tessel::utility::reduceMedian2(target, source);
    // Channel 0 sorts to 10, 20, 30, 40, and (20 + 30) / 2 = 25.
    EXPECT_EQ(int(target(0, 0)(0)), 25);
    EXPECT_EQ(int(target(0, 0)(2)), 0); // (0 + 0) / 2: the single 1 is an outlier
    EXPECT_EQ(int(target(0, 0)(3)), 255);
}

TEST(MedianReduction, SingleBrightPixelLeavesUniformBlock)
{
    Rgba8Image source(2, 2);
    source = Pixel(50, 60, 70, 255);
    source(1, 0) = Pixel(255, 255, 255, 255);
    Rgba8Image target(1, 1);
    tessel::utility::reduceMedian2(target, source);
    // The 255s sort last, so both middle values are the uniform block's own.
    EXPECT_EQ(mattingtest::samples(target(0, 0)), mattingtest::samples(Pixel(50, 60, 70, 255)));
}

TEST(MedianReduction, CornersOfLargerBlocksAreNotSampled)
{
    for (int factor : {4, 8}) {
        const std::vector<std::pair<int, int>> offsets = sampleOffsets(factor);
        Rgba8Image source(factor, factor);
        source = Pixel(255, 255, 255, 255);
        // Sample positions get 9 and only the unsampled corners stay white.
        for (const auto &o : offsets)
            source(o.first, o.second) = Pixel(9, 9, 9, 9);
        Rgba8Image target(1, 1);
        reduceBy(factor, target, source);
        EXPECT_EQ(mattingtest::samples(target(0, 0)), mattingtest::samples(Pixel(9, 9, 9, 9)))
            << "factor " << factor;
        // The counts 12 and 52 follow from the row widths in sampleOffsets.
        EXPECT_EQ(offsets.size(), factor == 4 ? 12u : 52u);
    }
}

TEST(MedianReduction, RemainderRowAndColumnUseTheLastSourceBlock)
{
    // 5 x 5 by 2: target row 2 and column 2 come from source rows / columns 3 and 4.
    Rgba8Image source(5, 5);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c)
            source(r, c) = Pixel(r * 10, c * 10, 0, 255);
    }
    Rgba8Image target(3, 3);
    tessel::utility::reduceMedian2(target, source);
    EXPECT_EQ(int(target(2, 0)(0)), 35); // rows 3 and 4
    EXPECT_EQ(int(target(0, 2)(1)), 35); // columns 3 and 4
    EXPECT_EQ(mattingtest::samples(target(2, 2)), mattingtest::samples(Pixel(35, 35, 0, 255)));
    // Target (1, 1) covers rows 2 and 3, and (20 + 30) / 2 = 25.
    EXPECT_EQ(int(target(1, 1)(0)), 25);
}

TEST(MedianReduction, SourceSmallerThanTheBlockIsRejectedUnwritten)
{
    struct Case
    {
        int factor, rows, columns;
    };
    // Each case has fewer source rows or columns than the factor, down to an empty image.
    for (const Case &k : {Case {2, 1, 5}, Case {4, 3, 3}, Case {8, 8, 7}, Case {8, 0, 0}}) {
        Rgba8Image source(k.rows, k.columns);
        source = Pixel(1, 2, 3, 4);
        Rgba8Image target(1, 1);
        target = Pixel(7, 7, 7, 7);
        try {
            reduceBy(k.factor, target, source);
            FAIL() << "factor " << k.factor << " accepted " << k.rows << " x " << k.columns;
        } catch (const char *message) {
            EXPECT_STREQ(message, "Image too small");
        }
        // The 7s show that the target was not written before the throw.
        EXPECT_EQ(mattingtest::samples(target(0, 0)), mattingtest::samples(Pixel(7, 7, 7, 7)));
    }
}

TEST(MedianReduction, TargetTooSmallIsRejectedUnwritten)
{
    Rgba8Image source(5, 4);
    source = Pixel(1, 2, 3, 4);
    Rgba8Image target(2, 2); // needs 3 x 2
    target = Pixel(7, 7, 7, 7);
    EXPECT_THROW(tessel::utility::reduceMedian2(target, source), const char *);
    EXPECT_EQ(mattingtest::samples(target(1, 1)), mattingtest::samples(Pixel(7, 7, 7, 7)));
}

TEST(ReduceCopy, CopiesEveryPixelAndNeedsEqualExtents)
{
    std::mt19937 random(5);
    const Rgba8Image source = randomImage(6, 9, random);
    Rgba8Image target(6, 9);
    tessel::utility::reduceCopy(target, source);
    expectSameImage(target, source);

    Rgba8Image larger(7, 9);
    // Extents that differ by a single row are rejected.
    EXPECT_THROW(tessel::utility::reduceCopy(larger, source), const char *);
}
