/*
 * Tests LineDilation against direct reference versions of the same window: slidingOr for one line
 * and squareOr for a square in two dimensions. A window of size s at j covers j - s / 2 to j - s /
 * 2 + s - 1, so an even window reaches one further before the pixel than after it. Random inputs
 * use several different non-zero values, so an output counts only whether any input under the
 * window is non-zero. Further tests cover refused window sizes, empty lines, views whose rows are
 * further apart than their width, arrays whose columns are not adjacent, and progress reports with
 * cancellation through NyExCancel thrown from a sink.
 */
#include "engine/morphology/LineDilation.h"

#include "engine/interface/NyExCancel.h"
#include "engine/interface/ProgressScope.h"
#include "engine/interface/XuUI.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

namespace {

using tessel::utility::IntArray;
using tessel::utility::LineDilation;
using tessel::utility::ProgressScope;

/// Element j is 1 when any element of the line in j - size / 2 .. j - size / 2 + size - 1 is set.
std::vector<int> slidingOr(const std::vector<int> &line, int size)
{
    // For size 4 at j = 2 the loop visits i = 0 to 3; for size 2 it visits j - 1 and j.
    const int n = int(line.size());
    std::vector<int> out(line.size(), 0);
    for (int j = 0; j < n; ++j)
        for (int i = j - size / 2; i < j - size / 2 + size; ++i)
            if (i >= 0 && i < n && line[i] != 0)
                out[j] = 1;
    return out;
}

/// The square window applied directly in two dimensions.
IntArray squareOr(const IntArray &image, int size)
{
    // Same shape and same base as the image, so both are read at the same indices.
    IntArray out(image.shape());
    out.reindexSelf(image.lbound());
    const int half = size / 2;
    for (int r = image.lbound(0); r <= image.ubound(0); ++r)
        for (int c = image.lbound(1); c <= image.ubound(1); ++c) {
            // Set when any in-range pixel of the size by size window around (r, c) is non-zero.
            int any = 0;
            for (int rr = r - half; rr < r - half + size; ++rr)
                for (int cc = c - half; cc < c - half + size; ++cc)
                    if (rr >= image.lbound(0) && rr <= image.ubound(0) && cc >= image.lbound(1)
                        && cc <= image.ubound(1) && image(rr, cc) != 0)
                        any = 1;
            out(r, c) = any;
        }
    return out;
}

/// Random values with about `percent` % set; set values vary, so that only "non-zero" counts.
int randomValue(std::mt19937 &random, int percent)
{
    // Includes a negative value and 1 << 30, so a result of 1 can come only from testing for
    // non-zero.
    static const int setValues[] = {1, 7, -3, 1 << 30};
    // About percent in 100 draws come out set; percent 20 sets about one value in five.
    if (int(random() % 100) >= percent)
        return 0;
    return setValues[random() % 4];
}

struct RecordingSink : tessel::utility::XuUI
{
    std::vector<float> fractions;
    void report(float f, const std::string &) override { fractions.push_back(f); }
};

// Lets a report of 0 through and throws on the first positive fraction, which cancels the running
// dilation.
struct CancellingSink : tessel::utility::XuUI
{
    void report(float f, const std::string &) override
    {
        if (f > 0.0f)
            throw NyExCancel();
    }
};

// Includes even sizes and 255, which is longer than most of the tested lines.
const int sizes[] = {1, 2, 3, 4, 5, 7, 8, 16, 33, 255};

} // namespace

TEST(LineDilation, MatchesASlidingOrOnRandomLines)
{
    // Fixed seed, so every run draws the same lines.
    std::mt19937 random(1234);
    for (int size : sizes)
        for (int length : {1, 2, 3, 4, 9, 31, 64, 257})
            for (int percent : {2, 20, 60}) {
                SCOPED_TRACE(testing::Message() << "size " << size << ", length " << length << ", "
                                                << percent << " %");
                std::vector<int> line(std::size_t(length), 0);
                for (int &v : line)
                    v = randomValue(random, percent);
                const std::vector<int> expected = slidingOr(line, size);

                LineDilation dilation(size);
                // Starts at -1 so that any element dilateLine fails to write shows up as a
                // mismatch.
                std::vector<int> out(line.size(), -1);
                dilation.dilateLine(line.data(), out.data(), length);
                EXPECT_EQ(out, expected);

                std::vector<int> inPlace = line;
                // Same pointer for input and output; the result must match the out-of-place one,
                // so the method must not read values it has already overwritten.
                dilation.dilateLine(inPlace.data(), inPlace.data(), length);
                EXPECT_EQ(inPlace, expected) << "in place";
            }
}

TEST(LineDilation, WindowPlacement)
{
    struct Case
    {
        int size;
        std::vector<int> line;
        std::vector<int> expected;
    };
    // Each case is {size, line, expected}; size 5 with the only set pixel at 0 covers j - 2 to j +
    // 2 and sets elements 0 to 2.
    const Case cases[] = {
        {1, {0, 0, 5, 0, 0}, {0, 0, 1, 0, 0}},
        {2, {0, 0, 5, 0, 0}, {0, 0, 1, 1, 0}}, // an even window reaches one further before
        {3, {0, 0, 5, 0, 0}, {0, 1, 1, 1, 0}}, // the pixel and one neighbour on each side
        {4, {0, 0, 5, 0, 0, 0}, {0, 1, 1, 1, 1, 0}},
        {5, {5, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0}},
        {3, {0, 0, 0, 0, 9}, {0, 0, 0, 1, 1}},
        {9, {0, 0, 1}, {1, 1, 1}}, // a window longer than the line
        {3, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        LineDilation dilation(c.size);
        std::vector<int> out(c.line.size(), -1);
        dilation.dilateLine(c.line.data(), out.data(), int(c.line.size()));
        EXPECT_EQ(out, c.expected) << "size " << c.size;
    }
}

TEST(LineDilation, RefusesAnEmptyWindowAndIgnoresEmptyLines)
{
    EXPECT_THROW(LineDilation(0), std::invalid_argument);
    EXPECT_THROW(LineDilation(-3), std::invalid_argument);
    LineDilation dilation(3);
    int untouched = 42;
    // A length of 0 must write nothing through the pointers.
    dilation.dilateLine(&untouched, &untouched, 0);
    EXPECT_EQ(untouched, 42);
}

TEST(LineDilation, SquareOnRandomImagesWithShiftedIndices)
{
    std::mt19937 random(99);
    // More than one strip of columns, a partial last strip, and bases away from 0.
    struct Shape
    {
        int rows, columns, firstRow, firstColumn;
    };
    // Each shape is {rows, columns, first row, first column}; the negative bases check that dilate
    // works with the array's own indices.
    const Shape shapes[] = {{1, 1, 0, 0}, {37, 300, -4, 7}, {140, 129, 3, -2}, {5, 2, 0, 0}};
    for (const Shape &shape : shapes)
        for (int size : {1, 2, 3, 4, 5, 9}) {
            SCOPED_TRACE(testing::Message()
                         << shape.rows << "x" << shape.columns << ", size " << size);
            IntArray image(shape.rows, shape.columns);
            image.reindexSelf(tessel::utility::Index2(shape.firstRow, shape.firstColumn));
            for (int r = image.lbound(0); r <= image.ubound(0); ++r)
                for (int c = image.lbound(1); c <= image.ubound(1); ++c)
                    image(r, c) = randomValue(random, 3);
            const IntArray expected = squareOr(image, size);

            LineDilation dilation(size);
            ProgressScope progress;
            dilation.dilate(image, progress);
            // Compares every element against the direct two-dimensional window.
            EXPECT_TRUE(blitz::all(image == expected));
        }
}

TEST(LineDilation, SquareOfAnImageView)
{
    // A view into a larger array: rows are further apart than the view is wide.
    IntArray whole(20, 300);
    whole = 0;
    whole(10, 150) = 1;
    whole(0, 0) = 1; // outside the view: must not spread into it
    // The view covers rows 2 to 17 and columns 2 to 297 of a 300-column array and keeps the whole
    // array's indices.
    const tessel::utility::Rect inner(tessel::utility::Index2(2, 2),
                                      tessel::utility::Index2(17, 297));
    IntArray view = tessel::utility::subarrayKeepingIndices(whole, inner);
    LineDilation dilation(3);
    ProgressScope progress;
    dilation.dilate(view, progress);
    // The one set pixel inside the view spreads to a 3 by 3 block, so the sum is 9.
    EXPECT_EQ(blitz::sum(view), 9);
    EXPECT_EQ(view(9, 149), 1);
    EXPECT_EQ(view(11, 151), 1);
    // The pixel at (0, 0) lies outside the view, so it must not spread to (1, 1).
    EXPECT_EQ(whole(1, 1), 0);
    EXPECT_EQ(whole(0, 0), 1);
}

TEST(LineDilation, RefusesColumnsThatAreNotAdjacent)
{
    IntArray image(4, 4);
    image = 0;
    // After the transpose, neighbouring columns are no longer adjacent in memory, and dilate must
    // refuse the array.
    IntArray transposed = image.transpose(1, 0);
    LineDilation dilation(3);
    ProgressScope progress;
    EXPECT_THROW(dilation.dilate(transposed, progress), std::invalid_argument);
}

TEST(LineDilation, ProgressRisesToTheEndAndMayCancel)
{
    IntArray image(600, 300);
    image = 0;
    LineDilation dilation(3);
    RecordingSink sink;
    ProgressScope progress(&sink, 0.0f, 1.0f);
    dilation.dilate(image, progress);
    ASSERT_GE(sink.fractions.size(), 4u) << "600 rows and 300 columns: several reports";
    for (std::size_t i = 1; i < sink.fractions.size(); ++i)
        EXPECT_GE(sink.fractions[i], sink.fractions[i - 1]);
    // With a scope from 0 to 1, the last report reaches 1.
    EXPECT_FLOAT_EQ(sink.fractions.back(), 1.0f);

    CancellingSink cancelling;
    ProgressScope cancellable(&cancelling, 0.0f, 1.0f);
    // The exception thrown by the sink must pass out of dilate.
    EXPECT_THROW(dilation.dilate(image, cancellable), NyExCancel);
}
