/*
 * Tests the rectangle helpers and the views and resizes of `tessel::utility` arrays. A `Rect`
 * holds inclusive bounds, with dimension 0 for rows and 1 for columns. Views keep the parent's
 * indices and share its storage.
 */
#include "engine/interface/ArrayUtility.h"

#include <gtest/gtest.h>

using namespace tessel::utility;

namespace {

void expectRect(const Rect &r, int r0, int c0, int r1, int c1)
{
    EXPECT_EQ(r.lbound(0), r0);
    EXPECT_EQ(r.lbound(1), c0);
    EXPECT_EQ(r.ubound(0), r1);
    EXPECT_EQ(r.ubound(1), c1);
}

} // namespace

TEST(Rectangles, CornersAreOrdered)
{
    // Corners may come in any order: rows 5 and 1 give 1..5, and columns 2 and 7 give 2..7.
    expectRect(rectFromCorners(Index2(5, 2), Index2(1, 7)), 1, 2, 5, 7);
}

TEST(Rectangles, IntersectionCanBeEmpty)
{
    Rect r(Index2(0, 0), Index2(9, 9));
    // The result is empty, yet the bounds are still clipped: columns 12..9 have a lower bound
    // above the upper one.
    EXPECT_FALSE(intersectWith(r, Rect(Index2(5, 12), Index2(20, 30))));
    expectRect(r, 5, 12, 9, 9);
    Rect s(Index2(0, 0), Index2(9, 9));
    EXPECT_TRUE(intersectWith(s, Rect(Index2(5, 2), Index2(20, 30))));
    expectRect(s, 5, 2, 9, 9);
}

TEST(Rectangles, RebaseGrowsByTheFrame)
{
    const Rect frame(Index2(0, 0), Index2(1, 1));
    // The one-pixel frame widens the domain by one on each side: rows 0..767 become -1..768, and
    // columns 0..1023 become -1..1024.
    expectRect(rebaseDomain(frame, Rect(Index2(0, 0), Index2(767, 1023))), -1, -1, 768, 1024);
}

TEST(Rectangles, UnionAndPointsStartFromEmpty)
{
    Rect r = emptyRect();
    EXPECT_TRUE(isEmpty(r));
    uniteWith(r, Rect(Index2(0, 0), Index2(3, 3)));
    uniteWith(r, Rect(Index2(10, 5), Index2(12, 20)));
    expectRect(r, 0, 0, 12, 20);
    // Uniting with an empty rectangle leaves the bounds unchanged.
    uniteWith(r, emptyRect());
    expectRect(r, 0, 0, 12, 20);

    Rect box = emptyRect();
    includePoint(box, Index2(4, 6));
    expectRect(box, 4, 6, 4, 6);
    includePoint(box, Index2(2, 9));
    expectRect(box, 2, 6, 4, 9);
    // The extent of inclusive bounds: rows 2..4 give 3, and columns 6..9 give 4.
    EXPECT_EQ(plusOneExpr(box)(0), 3);
    EXPECT_EQ(plusOneExpr(box)(1), 4);
}

TEST(ArrayViews, ViewKeepsTheImagesIndicesAndSharesStorage)
{
    ByteArray image(100, 100);
    image = 0;
    image(10, 20) = 7;
    const Rect r(Index2(10, 20), Index2(19, 39));
    ByteArray view = subarrayKeepingIndices(image, r);
    EXPECT_EQ(view.lbound(0), 10);
    EXPECT_EQ(view.lbound(1), 20);
    EXPECT_EQ(view.ubound(0), 19);
    EXPECT_EQ(view.ubound(1), 39);
    EXPECT_EQ(view(10, 20), 7);
    view(15, 30) = 9;
    // A write through the view shows up in the image, proving the storage is shared.
    EXPECT_EQ(image(15, 30), 9);

    // A view of a view still addresses the whole image's indices.
    ByteArray inner = viewKeepingIndices(view, Rect(Index2(12, 25), Index2(16, 31)));
    EXPECT_EQ(inner(15, 30), 9);
}

TEST(ArrayViews, ResizeToBasesAtTheLowerCorner)
{
    ByteArray a;
    resizeTo(a, Rect(Index2(-1, -1), Index2(4, 8)));
    // Inclusive extent: 4 - (-1) + 1 = 6 rows and 8 - (-1) + 1 = 10 columns.
    EXPECT_EQ(a.extent(0), 6);
    EXPECT_EQ(a.extent(1), 10);
    EXPECT_EQ(a.lbound(0), -1);
    a = 3;
    const unsigned char *data = a.data();
    resizeTo(a, Rect(Index2(0, 0), Index2(5, 9)));
    // Resizing to the same 6x10 extent only changes the base, so the data pointer is unchanged.
    EXPECT_EQ(a.data(), data) << "same extent: no reallocation";
    EXPECT_EQ(a.lbound(0), 0);

    blitz::Array<long, 1> line;
    resizeKeepingIndices(line, -2, 5);
    EXPECT_EQ(line.lbound(0), -2);
    // The range -2..5 holds 8 elements, with the lower index kept at -2.
    EXPECT_EQ(line.extent(0), 8);
}

TEST(ArrayViews, FillOutsideLeavesTheRectangle)
{
    ByteArray a(blitz::Range(-1, 3), blitz::Range(-1, 4));
    a = 0;
    // Only the border outside rows 0..2 and columns 0..3 is set to 1.
    fillOutsideByValue(a, Rect(Index2(0, 0), Index2(2, 3)), static_cast<unsigned char>(1));
    for (int r = -1; r <= 3; ++r)
        for (int c = -1; c <= 4; ++c) {
            const bool inside = r >= 0 && r <= 2 && c >= 0 && c <= 3;
            EXPECT_EQ(a(r, c), inside ? 0 : 1) << r << "," << c;
        }
}
