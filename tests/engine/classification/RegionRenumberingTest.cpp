#include "engine/classification/RegionRenumbering.h"

#include "engine/classification/LabelMaps.h"
#include "engine/interface/XuUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using classification::fillOutsideDomain;
using classification::labelComponents;
using classification::scanNeighbourPairs;
using outlinetest::drawingDomain;
using outlinetest::Index2;
using outlinetest::IntArray;
using outlinetest::labelMap;
using outlinetest::Rect;

constexpr int borderValue = -2;

std::vector<int> valuesIn(const IntArray &array, const Rect &domain)
{
    std::vector<int> values;
    for (int r = domain.lbound(0); r <= domain.ubound(0); ++r)
        for (int c = domain.lbound(1); c <= domain.ubound(1); ++c)
            values.push_back(array(r, c));
    return values;
}

struct RecordingSink : tessel::utility::XuUI
{
    std::vector<float> fractions;
    void report(float fraction, const std::string &) override { fractions.push_back(fraction); }
};

TEST(FillOutsideDomain, WritesEveryElementOutsideAndNothingInside)
{
    IntArray array;
    tessel::utility::resizeTo(array, Rect(Index2(-2, -1), Index2(3, 4)));
    array = 5;
    const Rect domain(Index2(0, 1), Index2(1, 2));
    fillOutsideDomain(array, domain, -1);
    for (int r = -2; r <= 3; ++r) {
        for (int c = -1; c <= 4; ++c) {
            const bool inside = r >= 0 && r <= 1 && c >= 1 && c <= 2;
            EXPECT_EQ(array(r, c), inside ? 5 : -1) << r << ", " << c;
        }
    }
}

TEST(LabelComponents, NumbersFollowTheRasterOrderOfFirstPixels)
{
    const auto rows = {"5577", "7575", "7755"};
    const IntArray values = labelMap(rows, Index2(0, 0), 1, borderValue);
    IntArray labels(values.shape());
    labels.reindexSelf(values.lbound());
    labels = 99;
    int counter = 10;
    labelComponents(labels, values, drawingDomain(rows), counter);
    // (1, 1) joins (0, 1) above; (2, 2) touches (1, 1) only diagonally and joins (2, 3).
    EXPECT_EQ(valuesIn(labels, drawingDomain(rows)),
              (std::vector<int> {10, 10, 11, 11, 12, 10, 11, 13, 12, 12, 13, 13}));
    EXPECT_EQ(counter, 14);
    EXPECT_EQ(labels(-1, -1), 99) << "outside the domain nothing is written";
}

TEST(LabelComponents, BranchesMeetingLaterMergeIntoTheEarlierNumber)
{
    const auto rows = {"101", "101", "111"};
    const IntArray values = labelMap(rows, Index2(0, 0), 1, borderValue);
    IntArray labels(values.shape());
    labels.reindexSelf(values.lbound());
    int counter = 0;
    labelComponents(labels, values, drawingDomain(rows), counter);
    EXPECT_EQ(valuesIn(labels, drawingDomain(rows)),
              (std::vector<int> {0, 1, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(counter, 2);
}

TEST(LabelComponents, StaircaseUnitesManyProvisionalLabels)
{
    // The right arm starts a new label in every row and meets the left one only at the bottom.
    const auto rows = {"10001", "11011", "01110", "00100"};
    const IntArray values = labelMap(rows, Index2(0, 0), 1, borderValue);
    IntArray labels(values.shape());
    labels.reindexSelf(values.lbound());
    int counter = 0;
    labelComponents(labels, values, drawingDomain(rows), counter);
    // Components: the ones (first at (0,0)); the zeros at (0,1)..(0,3), (1,2); the zeros at
    // (2,0), (3,0), (3,1); the zeros at (2,4), (3,3), (3,4).
    EXPECT_EQ(valuesIn(labels, drawingDomain(rows)),
              (std::vector<int> {0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 3, 2, 2, 0, 3, 3}));
    EXPECT_EQ(counter, 4);
}

TEST(LabelComponents, DomainWithoutBorderInTheArraysIsLabelledAlike)
{
    // No element above or left of the domain: nothing outside is read.
    const auto rows = {"11", "21"};
    const IntArray values = labelMap(rows, Index2(0, 0), 0);
    IntArray labels(2, 2);
    int counter = 3;
    labelComponents(labels, values, drawingDomain(rows), counter);
    EXPECT_EQ(valuesIn(labels, drawingDomain(rows)), (std::vector<int> {3, 3, 4, 3}));
    EXPECT_EQ(counter, 5);
}

TEST(LabelComponents, DomainOutsideTheArraysIsRefused)
{
    IntArray values(2, 2), labels(2, 2);
    values = 0;
    labels = 9;
    int counter = 0;
    EXPECT_THROW(labelComponents(labels, values, Rect(Index2(0, 0), Index2(2, 1)), counter),
                 std::out_of_range);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(labels(0, 0), 9);
}

TEST(ScanNeighbourPairs, VisitsPairsInReverseRasterOrder)
{
    std::vector<std::string> visits;
    scanNeighbourPairs(
        Rect(Index2(0, 0), Index2(1, 1)),
        [&](const Index2 &p, const Index2 &q) {
            visits.push_back(std::to_string(p(0)) + std::to_string(p(1)) + ">"
                             + std::to_string(q(0)) + std::to_string(q(1)));
        },
        nullptr, 0.0f, 1.0f);
    EXPECT_EQ(visits,
              (std::vector<std::string> {"11>12", "11>21", "10>11", "10>20", "01>02", "01>11",
                                         "00>01", "00>10"}));
}

TEST(ScanNeighbourPairs, ReportsOnceAfterRowZero)
{
    const auto nothing = [](const Index2 &, const Index2 &) {};
    struct Case
    {
        Rect domain;
        std::vector<float> expected;
    };
    // x = hi.row / (hi.row - lo.row + 1); the report is (1 - x) 0.2 + x 0.6.
    const Case cases[] = {
        {Rect(Index2(0, 0), Index2(1, 3)), {0.4f}}, // x = 1/2
        {Rect(Index2(-1, 0), Index2(3, 0)), {0.44f}}, // x = 3/5
        {Rect(Index2(0, 0), Index2(0, 5)), {0.2f}}, // x = 0
        {Rect(Index2(1, 0), Index2(3, 3)), {}}, // row 0 not in the domain
        {Rect(Index2(-3, 0), Index2(-1, 3)), {}},
    };
    for (const Case &c : cases) {
        RecordingSink sink;
        tessel::utility::ProgressScope scope(&sink, 0.0f, 1.0f);
        scanNeighbourPairs(c.domain, nothing, &scope, 0.2f, 0.6f);
        ASSERT_EQ(sink.fractions.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ(sink.fractions[i], c.expected[i]);
    }
}

} // namespace
