/*
 * Checks traceContours, which clears a vector of ContourRecord and fills it from an int label map
 * over a rectangular domain. Each record names a label, the label across the boundary (-1 for
 * outside the domain), and a path of unit steps between pixel corners; corner (r, c) is the
 * top-left corner of pixel (r, c). Fixed maps pin down the exact records and their order, origins
 * other than zero, whatever lies outside the domain, and empty or oversized domains. Random maps
 * check that every side between differing labels is traced exactly once, by a record naming those
 * two labels.
 */
#include "engine/classification/ContourTracing.h"

#include "engine/classification/DirectionTable.h"
#include "engine/classification/LabelMaps.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <utility>

namespace {

using classification::ContourRecord;
using classification::Corner;
using classification::traceContours;
using outlinetest::drawingDomain;
using outlinetest::Index2;
using outlinetest::IntArray;
using outlinetest::labelMap;
using outlinetest::Rect;
using outlinetest::rectangleLoop;
using Corners = std::vector<Corner>;

// The label pair and corner path that one record must carry, in the order traceContours returns
// the records.
struct Expected
{
    int label1;
    int label2;
    Corners corners;
};

void expectRecords(const std::vector<ContourRecord> &records, const std::vector<Expected> &expected)
{
    // ASSERT stops the test on a count mismatch, so the loop never indexes past either vector.
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(records[i].label1, expected[i].label1);
        EXPECT_EQ(records[i].label2, expected[i].label2);
        EXPECT_EQ(records[i].corners, expected[i].corners);
    }
}

std::vector<ContourRecord> trace(const IntArray &map, const Rect &domain)
{
    std::vector<ContourRecord> records;
    traceContours(domain, map, records);
    return records;
}

// Corners are taken by value, and each is moved by the same offset, for maps indexed from another
// origin.
Corners shifted(Corners corners, int dRow, int dCol)
{
    for (Corner &c : corners) {
        c.row += dRow;
        c.col += dCol;
    }
    return corners;
}

TEST(CrackTables, NeighbourEntriesFitTogether)
{
    using classification::crackNeighbourTable;
    // d runs over the four crack directions; each table entry is a (row, column) offset.
    for (int d = 0; d < 4; ++d) {
        const auto self = crackNeighbourTable.at(d, classification::CrackSelf);
        const auto straight = crackNeighbourTable.at(d, classification::CrackStraight);
        const auto across = crackNeighbourTable.at(d, classification::CrackAcross);
        const auto diagonal = crackNeighbourTable.at(d, classification::CrackDiagonal);
        // The pixel itself is the zero offset in every direction.
        EXPECT_EQ(self.first, 0);
        EXPECT_EQ(self.second, 0);
        // The diagonal pixel is straight on and across at once.
        EXPECT_EQ(diagonal.first, straight.first + across.first);
        EXPECT_EQ(diagonal.second, straight.second + across.second);
        // Turning right makes the straight-on pixel the one across.
        const auto acrossAfterRightTurn = crackNeighbourTable.at((d + 3) % 4, 2);
        EXPECT_EQ(acrossAfterRightTurn.first, straight.first);
        EXPECT_EQ(acrossAfterRightTurn.second, straight.second);
    }
}

TEST(ContourTracing, OnePixelRegionInsideAnother)
{
    const auto rows = {"000", "010", "000"};
    // A closed boundary repeats its first side at its end. The loop around pixel (1, 1) goes (1,
    // 1), (2, 1), (2, 2), (1, 2), back to (1, 1), and then steps to (2, 1) again. The outer
    // boundary of label 0 against the outside comes first.
    expectRecords(trace(labelMap(rows), drawingDomain(rows)),
                  {{0, -1, rectangleLoop(0, 0, 3, 3)},
                   {1, 0, {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {2, 1}}}});
}

TEST(ContourTracing, SquareRegionInsideAnother)
{
    const auto rows = {"0000", "0110", "0110", "0000"};
    expectRecords(
        trace(labelMap(rows), drawingDomain(rows)),
        {{0, -1, rectangleLoop(0, 0, 4, 4)},
         {1, 0, {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}, {1, 1}, {2, 1}}}});
}

TEST(ContourTracing, RegionWithAHole)
{
    const auto rows = {"00000", "01110", "01210", "01110", "00000"};
    expectRecords(trace(labelMap(rows), drawingDomain(rows)),
                  {{0, -1, rectangleLoop(0, 0, 5, 5)},
                   {1, 0, rectangleLoop(1, 1, 3, 3)},
                   {2, 1, rectangleLoop(2, 2, 1, 1)}});
}

TEST(ContourTracing, TwoRegionsSplittingTheDomainMeetTheOutsideAtTheEdges)
{
    const auto rows = {"0011", "0011"};
    // A boundary that reaches the domain's edge is open: it ends at (0, 2) and (2, 2), where
    // labels 0 and 1 and the outside meet. The outside boundary is split into one record per
    // label.
    expectRecords(trace(labelMap(rows), drawingDomain(rows)),
                  {{0, -1, {{0, 2}, {0, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}},
                   {1, 0, {{0, 2}, {1, 2}, {2, 2}}},
                   {1, -1, {{2, 2}, {2, 3}, {2, 4}, {1, 4}, {0, 4}, {0, 3}, {0, 2}}}});
}

TEST(ContourTracing, BoundariesEndAtThreeRegionJunctions)
{
    const auto rows = {"0000", "0120", "0120", "0000"};
    // Three labels meet at (1, 2) and at (3, 2), so each of the three boundaries between them runs
    // from one of those corners to the other instead of closing.
    expectRecords(trace(labelMap(rows), drawingDomain(rows)),
                  {{0, -1, rectangleLoop(0, 0, 4, 4)},
                   {1, 0, {{1, 2}, {1, 1}, {2, 1}, {3, 1}, {3, 2}}},
                   {2, 1, {{1, 2}, {2, 2}, {3, 2}}},
                   {2, 0, {{3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}}}});
}

TEST(ContourTracing, DiagonalNeighboursAreTracedSeparately)
{
    const auto rows = {"0000", "0100", "0010", "0000"};
    // Pixels that touch only at a corner are not joined, so label 1 gets two separate loops, each
    // against label 0.
    expectRecords(trace(labelMap(rows), drawingDomain(rows)),
                  {{0, -1, rectangleLoop(0, 0, 4, 4)},
                   {1, 0, rectangleLoop(1, 1, 1, 1)},
                   {1, 0, rectangleLoop(2, 2, 1, 1)}});
}

TEST(ContourTracing, SinglePixelDomainHasOnlyItsOutsideBoundary)
{
    // A single pixel has no inner boundary, only its loop against the outside.
    const auto rows = {"5"};
    expectRecords(trace(labelMap(rows), drawingDomain(rows)), {{5, -1, rectangleLoop(0, 0, 1, 1)}});
}

TEST(ContourTracing, CornersKeepTheMapsIndicesAndIgnoreWhatLiesOutsideTheDomain)
{
    const auto rows = {"000", "010", "000"};
    const Index2 origin(10, -20);
    // Whatever the map holds outside the domain reads as outside, even a value equal to a label
    // inside. The records are those of origin (0, 0), moved by (10, -20).
    for (int frameValue : {-1, 0, 1, 7}) {
        SCOPED_TRACE(frameValue);
        expectRecords(trace(labelMap(rows, origin, 2, frameValue), drawingDomain(rows, origin)),
                      {{0, -1, shifted(rectangleLoop(0, 0, 3, 3), 10, -20)},
                       {1, 0, shifted({{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {2, 1}}, 10, -20)}});
    }
}

TEST(ContourTracing, MapWithoutFrameOrNotCoveringTheDomainReadsAsOutside)
{
    const auto rows = {"0011", "0011"};
    const Expected separatingLine {1, 0, {{0, 2}, {1, 2}, {2, 2}}};

    // Built with 0 as labelMap's third argument, the map holds nothing beyond the domain, yet the
    // three records and the separating line are unchanged.
    const auto records = trace(labelMap(rows, Index2(0, 0), 0), drawingDomain(rows));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].corners, separatingLine.corners);

    // A domain one column wider than the map: the missing column is outside.
    const Rect wider(Index2(0, 0), Index2(1, 4));
    const auto widerRecords = trace(labelMap(rows, Index2(0, 0), 0), wider);
    // Tracing the same map over its own domain gives identical corners, so the extra domain column
    // adds no boundary of its own.
    std::vector<ContourRecord> sameAsNarrow = trace(labelMap(rows), drawingDomain(rows));
    ASSERT_EQ(widerRecords.size(), sameAsNarrow.size());
    for (std::size_t i = 0; i < widerRecords.size(); ++i)
        EXPECT_EQ(widerRecords[i].corners, sameAsNarrow[i].corners);

    // An empty map covers none of the domain and yields no records.
    EXPECT_TRUE(trace(IntArray(), drawingDomain(rows)).empty());
}

TEST(ContourTracing, EmptyDomainGivesNoRecords)
{
    const auto rows = {"01"};
    std::vector<ContourRecord> records(3);
    // Rows 0 to 0 with columns 1 to 0 make an empty domain. The vector starts with three records
    // to show that traceContours empties it.
    traceContours(Rect(Index2(0, 1), Index2(0, 0)), labelMap(rows), records);
    EXPECT_TRUE(records.empty());
}

TEST(ContourTracing, DomainNearTheIntLimitIsRefused)
{
    IntArray map(1, 1);
    map = 0;
    std::vector<ContourRecord> records;
    // Both a one-pixel domain at row INT_MAX - 1 and a domain spanning almost the whole int range
    // must throw std::length_error.
    EXPECT_THROW(traceContours(Rect(Index2(INT_MAX - 1, 0), Index2(INT_MAX - 1, 0)), map, records),
                 std::length_error);
    const Rect everything(Index2(INT_MIN + 10, INT_MIN + 10), Index2(INT_MAX - 10, INT_MAX - 10));
    EXPECT_THROW(traceContours(everything, map, records), std::length_error);
}

// --- random maps: every separating side is covered by exactly one record -----------------------

using Side = std::tuple<int, int, int, int>; // the two corners, smaller first

Side sideBetween(const Corner &a, const Corner &b)
{
    // Orders the two corners, so a side walked in either direction gives the same key.
    if (std::make_pair(a.row, a.col) < std::make_pair(b.row, b.col))
        return {a.row, a.col, b.row, b.col};
    return {b.row, b.col, a.row, a.col};
}

/// The two pixels next to a unit side.
std::pair<Index2, Index2> pixelsBeside(const Side &side)
{
    // A horizontal side from (r0, c0) to (r0, c0 + 1) lies between pixels (r0 - 1, c0) and (r0,
    // c0). A vertical side from (r0, c0) to (r0 + 1, c0) lies between (r0, c0 - 1) and (r0, c0).
    const int r0 = std::get<0>(side);
    const int c0 = std::get<1>(side);
    if (r0 == std::get<2>(side)) // horizontal: the pixels above and below
        return {Index2(r0 - 1, c0), Index2(r0, c0)};
    return {Index2(r0, c0 - 1), Index2(r0, c0)};
}

TEST(ContourTracing, RandomMapsTraceEverySeparatingSideOnceBetweenTheRecordsLabels)
{
    // The fixed seed makes the 200 rounds the same on every run.
    std::mt19937 random(2024);
    for (int round = 0; round < 200; ++round) {
        const int height = 1 + int(random() % 7);
        const int width = 1 + int(random() % 7);
        const int labelCount = 2 + int(random() % 3);
        const Rect domain(Index2(0, 0), Index2(height - 1, width - 1));
        IntArray map;
        // The map gets a one-pixel ring of -1 around the domain, so the domain's own edges
        // separate labels from -1 and count as sides to trace.
        tessel::utility::resizeTo(map, Rect(Index2(-1, -1), Index2(height, width)));
        map = -1;
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                map(r, c) = int(random() % std::uint32_t(labelCount));
        const auto labelAt = [&](const Index2 &p) { return map(p(0), p(1)); };

        std::set<Side> separating;
        // r and c reach height and width, so the comparisons with the pixel to the left and the
        // pixel above also cover the ring. For example, at c = width, map(r, width) is -1 and
        // map(r, width - 1) is a label, which gives the right-edge side {r, width, r + 1, width}.
        for (int r = 0; r <= height; ++r) {
            for (int c = 0; c <= width; ++c) {
                if (map(r, c) != map(r, c - 1))
                    separating.insert(Side {r, c, r + 1, c});
                if (map(r, c) != map(r - 1, c))
                    separating.insert(Side {r, c, r, c + 1});
            }
        }

        const auto records = trace(map, domain);
        std::map<Side, int> owner;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const ContourRecord &record = records[i];
            // Every record must hold at least one side.
            ASSERT_GE(record.corners.size(), 2u);
            ASSERT_NE(record.label1, record.label2);
            for (std::size_t k = 0; k + 1 < record.corners.size(); ++k) {
                const Corner &a = record.corners[k];
                const Corner &b = record.corners[k + 1];
                // Consecutive corners must be one unit apart, so each step is exactly one pixel
                // side.
                ASSERT_EQ(std::abs(a.row - b.row) + std::abs(a.col - b.col), 1);
                const Side side = sideBetween(a, b);
                const auto [p, q] = pixelsBeside(side);
                const std::set<int> beside {labelAt(p), labelAt(q)};
                // The two pixels beside the side, ring included, must hold exactly the record's
                // two labels, with -1 standing for the outside.
                EXPECT_EQ(beside, (std::set<int> {record.label1, record.label2}));
                // emplace keeps the first owner, so a side that appears again in a later record
                // shows up as a mismatch.
                const auto it = owner.emplace(side, int(i)).first;
                EXPECT_EQ(it->second, int(i)) << "side in two records";
            }
        }
        std::set<Side> traced;
        for (const auto &entry : owner)
            traced.insert(entry.first);
        // Equal sets mean that no separating side was missed.
        EXPECT_EQ(traced, separating) << "round " << round;
    }
}

} // namespace
