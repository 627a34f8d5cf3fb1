/*
 * Tests DirtyDomain, which gathers changed rectangles into one box. It starts unset, keeps the
 * first non-empty rectangle as it is, and grows to the bounding box of each later one. take()
 * hands the box over and resets to unset. Empty rectangles never set or widen it.
 */
#include "engine/interface/DirtyDomain.h"

#include <gtest/gtest.h>

using classification::DirtyDomain;
using tessel::utility::Index2;
using tessel::utility::Rect;

namespace {

Rect rect(int r0, int c0, int r1, int c1)
{
    // The two Index2 arguments are the lower and upper corners, each given as row then column.
    return Rect(Index2(r0, c0), Index2(r1, c1));
}

void expectRect(const Rect &r, int r0, int c0, int r1, int c1)
{
    EXPECT_EQ(r.lbound(0), r0);
    EXPECT_EQ(r.lbound(1), c0);
    EXPECT_EQ(r.ubound(0), r1);
    EXPECT_EQ(r.ubound(1), c1);
}

} // namespace

TEST(DirtyDomain, StartsNull)
{
    DirtyDomain dirty;
    EXPECT_FALSE(dirty.isSet());
    EXPECT_TRUE(tessel::utility::isEmpty(dirty.take()));
}

TEST(DirtyDomain, FirstRectangleIsCopiedLaterOnesUnited)
{
    DirtyDomain dirty;
    dirty.add(rect(0, 0, 3, 3));
    ASSERT_TRUE(dirty.isSet());
    dirty.add(rect(10, 5, 12, 20));
    // The union of (0,0)-(3,3) and (10,5)-(12,20) takes its lower bounds from the first rectangle
    // and its upper bounds from the second.
    expectRect(dirty.take(), 0, 0, 12, 20);
}

TEST(DirtyDomain, TakeResetsToNull)
{
    DirtyDomain dirty;
    dirty.add(rect(0, 0, 3, 3));
    dirty.take();
    EXPECT_FALSE(dirty.isSet());
    // The next rectangle starts afresh instead of uniting with the published one.
    dirty.add(rect(7, 8, 9, 10));
    expectRect(dirty.take(), 7, 8, 9, 10);
}

TEST(DirtyDomain, EmptyRectanglesChangeNothing)
{
    DirtyDomain dirty;
    dirty.add(tessel::utility::emptyRect());
    dirty.add(rect(1, 5, 0, 9)); // an emptied selection change box keeps its columns
    EXPECT_FALSE(dirty.isSet());

    dirty.add(rect(2, 2, 4, 4));
    // Row 1 above row 0 makes this rectangle empty, so its columns 0..30 leave the box unwidened.
    dirty.add(rect(1, 0, 0, 30));
    expectRect(dirty.take(), 2, 2, 4, 4);
}
