/*
 * Checks OutlineRecordArray, which owns an array of NyOutline records for the NyEngine interface.
 * toOutlineRecords fills the records from polylines, and buildOutlineRecords runs extraction and
 * conversion in one call. Ownership moves by move construction, move assignment or releaseInto,
 * each leaving the source with a null array. The released pointer and count then go to
 * freeRecords, or into a session whose NyEndSession is expected to free them.
 */
#include "engine/classification/OutlineRecordArray.h"

#include "engine/classification/LabelMaps.h"
#include "engine/classification/OutlineExtraction.h"
#include "engine/interface/NyEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using classification::buildOutlineRecords;
using classification::FloatPolyline;
using classification::OutlineParameters;
using classification::OutlineRecordArray;
using outlinetest::drawingDomain;
using outlinetest::labelMap;

// A record stores its count points as 2 * count floats, and all of them are copied.
std::vector<float> pointsOf(const NyOutline &record)
{
    return std::vector<float>(record.points, record.points + 2 * record.count);
}

OutlineParameters cornersOnly()
{
    OutlineParameters p;
    p.midPoints = 6;
    p.simplify = 0.0f;
    p.smooth = 0.0f;
    return p;
}

TEST(OutlineRecords, PointsAreColumnThenRow)
{
    // The three polylines have two points, one point and none. The empty one must still get a
    // record, with count 0.
    const std::vector<FloatPolyline> polylines {{{1, 2}, {3.5f, 4}}, {{0, 0}}, {}};
    OutlineRecordArray records(polylines.size());
    classification::toOutlineRecords(polylines, records.data());
    ASSERT_EQ(records.count(), 3);
    EXPECT_EQ(pointsOf(records.data()[0]), (std::vector<float> {2, 1, 4, 3.5f}));
    EXPECT_EQ(records.data()[0].count, 2);
    EXPECT_EQ(records.data()[0].reserved, 0.0f);
    EXPECT_EQ(pointsOf(records.data()[1]), (std::vector<float> {0, 0}));
    EXPECT_EQ(records.data()[2].count, 0);
}

TEST(OutlineRecords, EmptyArrayIsNull)
{
    OutlineRecordArray none(0);
    EXPECT_EQ(none.data(), nullptr);
    EXPECT_EQ(none.count(), 0);
    // freeRecords must accept a null pointer with count 0, which is what an empty array releases.
    OutlineRecordArray::freeRecords(nullptr, 0);
}

TEST(OutlineRecords, MovingAndReleasingHandOverOwnership)
{
    OutlineRecordArray first(2);
    NyOutline *const data = first.data();
    OutlineRecordArray second(std::move(first));
    EXPECT_EQ(first.data(), nullptr);
    EXPECT_EQ(second.data(), data);
    // third already owns one record when the move assignment gives it second's two.
    OutlineRecordArray third(1);
    third = std::move(second);
    EXPECT_EQ(third.data(), data);
    EXPECT_EQ(third.count(), 2);

    NyOutline *records = nullptr;
    // Starting at -1 shows that releaseInto overwrote the count.
    int count = -1;
    third.releaseInto(records, count);
    EXPECT_EQ(records, data);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(third.data(), nullptr);
    OutlineRecordArray::freeRecords(records, count);
}

TEST(OutlineRecords, BuiltFromARegionMap)
{
    const auto rows = {"001", "001", "111"};
    OutlineRecordArray records
        = buildOutlineRecords(labelMap(rows), drawingDomain(rows), cornersOnly(), 2.0f);
    ASSERT_EQ(records.count(), 1);
    EXPECT_EQ(pointsOf(records.data()[0]), (std::vector<float> {2, 0, 2, 1, 2, 2, 1, 2, 0, 2}));

    // At tolerance 1 there are no outlines, and the empty result holds a null array.
    OutlineRecordArray none
        = buildOutlineRecords(labelMap(rows), drawingDomain(rows), cornersOnly(), 1.0f);
    EXPECT_EQ(none.data(), nullptr);
    EXPECT_EQ(none.count(), 0);
}

TEST(OutlineRecords, SessionFreesTheRecordsItIsGiven)
{
    // Under the address sanitizer a mismatch between how the records are allocated and how the
    // session frees them, or a leak, fails this test.
    std::vector<std::uint8_t> pixels(4 * 4 * 4, 255);
    // 4 × 4 RGBA image: a stride of 16 bytes is 4 pixels of 4 bytes each.
    const NyImage image {4, 4, 16, NyFormatRgba8, pixels.data()};
    NyLibrary *library = NyInit();
    ASSERT_NE(library, nullptr);
    NySession *session = NyBeginSession(library, image);
    ASSERT_NE(session, nullptr);

    const auto rows = {"0011", "0011", "2222", "2222"};
    buildOutlineRecords(labelMap(rows), drawingDomain(rows), cornersOnly(), 2.0f)
        .releaseInto(session->outlines, session->outlineCount);
    EXPECT_EQ(session->outlineCount, 3);
    EXPECT_EQ(NyEndSession(session), 0);
    EXPECT_EQ(NyFinish(library), 0);
}

} // namespace
