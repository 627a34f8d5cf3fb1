/*
 * Tests FloodGrid, which views a level image and a label image with one shared layout through flat
 * element numbers. The tests check round trips between positions and elements on a view that keeps
 * its parent's indices, label writes that reach the caller's array, and a storage-order walk that
 * flags border elements. They also check that FloodGrid refuses images whose domain, extent,
 * strides or order differ.
 */
#include "engine/watershed/FloodGrid.h"

#include "FloodTestImages.h"

#include <gtest/gtest.h>

#include <stdexcept>

using classification::FloodGrid;
using namespace floodtest;

TEST(FloodGrid, ElementsRoundTripThroughPositionsOfAnIndexKeepingView)
{
    // The array spans rows -2 to 3 and columns 10 to 18; the 4 by 4 view covers rows -1 to 2 and
    // columns 12 to 15.
    Pixel3Array levels = levelImage(6, 9, 0, Index2(-2, 10));
    IntArray labels = labelImage(levels, 0);
    const tessel::utility::Rect inner(Index2(-1, 12), Index2(2, 15));
    const FloodGrid grid(tessel::utility::subarrayKeepingIndices(levels, inner),
                         tessel::utility::subarrayKeepingIndices(labels, inner));
    EXPECT_EQ(grid.rows(), 4);
    EXPECT_EQ(grid.columns(), 4);
    // The view keeps its parent's spacing of 9 elements between rows, not its own width of 4.
    EXPECT_EQ(grid.rowStride(), 9);
    for (int r = -1; r <= 2; ++r) {
        for (int c = 12; c <= 15; ++c) {
            const Index2 p(r, c);
            EXPECT_EQ(grid.positionOf(grid.elementAt(p))(0), r);
            EXPECT_EQ(grid.positionOf(grid.elementAt(p))(1), c);
        }
    }
    // A position is interior only off the view's outer ring; row -1 is its first row and column 15
    // its last column.
    EXPECT_TRUE(grid.isInterior(Index2(0, 13)));
    EXPECT_FALSE(grid.isInterior(Index2(-1, 13)));
    EXPECT_FALSE(grid.isInterior(Index2(0, 15)));
    EXPECT_TRUE(grid.contains(Index2(2, 15)));
    EXPECT_FALSE(grid.contains(Index2(3, 15)));
}

TEST(FloodGrid, LabelsAreWrittenIntoTheCallersArray)
{
    Pixel3Array levels = levelImage(3, 3);
    levels(1, 2) = Pixel3(7, 8, 9);
    IntArray labels = labelImage(levels, 0);
    FloodGrid grid(levels, labels);
    grid.label(grid.elementAt(Index2(2, 1))) = 42;
    EXPECT_EQ(labels(2, 1), 42);
    // Level channel 1 of Pixel3(7, 8, 9) is 8.
    EXPECT_EQ(grid.level(grid.elementAt(Index2(1, 2)), 1), 8);
}

TEST(FloodGrid, StorageOrderVisitsRowsThenColumnsAndMarksTheRing)
{
    Pixel3Array levels = levelImage(3, 4);
    const FloodGrid grid(levels, labelImage(levels));
    std::vector<int> elements;
    int inner = 0;
    grid.forEachElement([&](int element, bool onBorder) {
        elements.push_back(element);
        inner += onBorder ? 0 : 1;
    });
    // A 3 by 4 grid is walked in row order as elements 0 to 11, and only (1, 1) and (1, 2) are off
    // the border.
    EXPECT_EQ(elements, (std::vector<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(inner, 2);
}

TEST(FloodGrid, RefusesImagesThatDoNotShareOneLayout)
{
    Pixel3Array levels = levelImage(5, 6);
    // Another domain, another extent, other strides (a view of a wider array), another order.
    EXPECT_THROW(FloodGrid(levels, labelImage(levelImage(5, 6, 0, Index2(1, 0)))),
                 std::invalid_argument);
    EXPECT_THROW(FloodGrid(levels, labelImage(levelImage(5, 7))), std::invalid_argument);
    Pixel3Array wide = levelImage(5, 9);
    const tessel::utility::Rect left(Index2(0, 0), Index2(4, 5));
    EXPECT_THROW(FloodGrid(tessel::utility::subarrayKeepingIndices(wide, left), labelImage(levels)),
                 std::invalid_argument);
    EXPECT_THROW(FloodGrid(levels.transpose(1, 0), labelImage(levels).transpose(1, 0)),
                 std::invalid_argument);
    // Two empty images with the same layout are accepted.
    EXPECT_NO_THROW(FloodGrid(levelImage(0, 0), labelImage(levelImage(0, 0))));
}
