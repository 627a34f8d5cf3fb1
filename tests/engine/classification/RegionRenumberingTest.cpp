/*
 * Tests the label-map helpers: filling outside a domain, numbering 4-connected components of equal
 * values in raster order of their first pixel, and visiting neighbour pairs with progress reports.
 * Small hand-drawn maps fix exact numbers, counter updates and the rule that nothing outside the
 * domain is read or written. floodFilledComponents gives an independent raster-order flood fill.
 * The parameterised test compares it with labelComponents on tall images under several worker
 * counts set through ProcessorCount overrides.
 */
#include "engine/classification/RegionRenumbering.h"

#include "engine/classification/LabelMaps.h"
#include "engine/interface/XuUI.h"
#include "platform/ProcessorCount.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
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

// Margin value around the drawings, distinct from every drawn digit and every generated value.
constexpr int borderValue = -2;

// Flattens the domain row by row, the same order floodFilledComponents uses, so the two vectors
// compare directly.
std::vector<int> valuesIn(const IntArray &array, const Rect &domain)
{
    std::vector<int> values;
    for (int r = domain.lbound(0); r <= domain.ubound(0); ++r)
        for (int c = domain.lbound(1); c <= domain.ubound(1); ++c)
            values.push_back(array(r, c));
    return values;
}

// Progress sink that keeps every reported fraction for comparison.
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
    // A 2 × 2 domain inside a 6 × 6 array, with two rows above and below and two columns on each
    // side.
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
    // The labels share the values array's shape and base. 99 marks elements the call must leave
    // alone.
    IntArray labels(values.shape());
    labels.reindexSelf(values.lbound());
    labels = 99;
    // Numbering starts at the counter's value, and the counter ends one past the last number used.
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
    // The two columns of ones start apart in row 0 and meet only through the bottom row. The right
    // column's provisional number is dropped, so the middle zeros get 1 and the counter ends at 2,
    // not 3.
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
    // Four components get numbers 0 to 3, leaving the counter at 4 however many provisional labels
    // the staircase created.
    EXPECT_EQ(counter, 4);
}

TEST(LabelComponents, DomainWithoutBorderInTheArraysIsLabelledAlike)
{
    // No element above or left of the domain: nothing outside is read.
    const auto rows = {"11", "21"};
    // Margin argument 0: the arrays are exactly the domain.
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
    // Row 2 lies outside the 2 × 2 arrays. The call must throw std::out_of_range before changing
    // any label or the counter.
    EXPECT_THROW(labelComponents(labels, values, Rect(Index2(0, 0), Index2(2, 1)), counter),
                 std::out_of_range);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(labels(0, 0), 9);
}

TEST(ScanNeighbourPairs, VisitsPairsInReverseRasterOrder)
{
    std::vector<std::string> visits;
    // Each pixel is paired with its right and lower neighbour, including neighbours one past the
    // domain such as (1, 2) and (2, 1). Pixels run from the last row and column back to the first.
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
    // For the second case, x = 3/5 and 0.4 × 0.2 + 0.6 × 0.6 = 0.44.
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

namespace {

/// The components by a plain flood fill from each unlabelled pixel in raster order: the numbers
/// the labelling must give, whatever way it splits the work.
std::vector<int> floodFilledComponents(const IntArray &values, const Rect &domain, int first)
{
    // numbers is indexed by domain-relative row and column, and -1 marks a pixel no fill has
    // reached yet.
    const int rows = domain.ubound(0) - domain.lbound(0) + 1;
    const int columns = domain.ubound(1) - domain.lbound(1) + 1;
    std::vector<int> numbers(std::size_t(rows) * std::size_t(columns), -1);
    const auto at
        = [&](int r, int c) { return std::size_t(r) * std::size_t(columns) + std::size_t(c); };
    const auto value
        = [&](int r, int c) { return values(domain.lbound(0) + r, domain.lbound(1) + c); };
    int next = first;
    std::vector<std::pair<int, int>> stack;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // A pixel reached by an earlier fill keeps its number. Each unreached pixel seeds the
            // next number, so numbers follow the raster order of first pixels.
            if (numbers[at(r, c)] != -1)
                continue;
            numbers[at(r, c)] = next;
            stack.assign(1, {r, c});
            while (!stack.empty()) {
                const auto [y, x] = stack.back();
                stack.pop_back();
                // Only the four edge neighbours join a fill. For example, (1, 1) and (2, 2) in
                // NumbersFollowTheRasterOrderOfFirstPixels touch only diagonally and get different
                // numbers there.
                const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
                for (const auto &step : steps) {
                    const int ny = y + step[0];
                    const int nx = x + step[1];
                    // A neighbour is numbered as it is pushed, so each pixel enters the stack at
                    // most once.
                    if (ny < 0 || ny >= rows || nx < 0 || nx >= columns || numbers[at(ny, nx)] != -1
                        || value(ny, nx) != value(y, x))
                        continue;
                    numbers[at(ny, nx)] = next;
                    stack.push_back({ny, nx});
                }
            }
            ++next;
        }
    return numbers;
}

struct ManyRowsCase
{
    const char *name;
    int rows;
    int columns;
    int distinctValues; ///< few values make components that wind across many rows
};
GLIM_CASE_NAME(ManyRowsCase, name);

class LabelComponentsManyRows : public ::testing::TestWithParam<ManyRowsCase>
{
};

} // namespace

// Tall images are labelled in bands of rows on the worker pool; components that cross band
// borders, leave a band and come back into it (U shapes) or span the whole image must still be
// one component, numbered in the raster order of their first pixel, for any number of threads.
TEST_P(LabelComponentsManyRows, MatchAFloodFillForAnyNumberOfThreads)
{
    const ManyRowsCase &c = GetParam();
    // The domain is based at (-3, 2), so domain-relative and array indices differ.
    const Rect domain(Index2(-3, 2), Index2(-3 + c.rows - 1, 2 + c.columns - 1));
    IntArray values;
    // A one-element margin of borderValue on every side.
    tessel::utility::resizeTo(values, Rect(domain.lbound() - 1, domain.ubound() + 1));
    values = borderValue;
    std::uint32_t state = 12345;
    for (int r = domain.lbound(0); r <= domain.ubound(0); ++r)
        for (int col = domain.lbound(1); col <= domain.ubound(1); ++col) {
            // A linear congruential generator keeps the values reproducible. Bits 16 and up are
            // taken modulo distinctValues.
            state = state * 1664525u + 1013904223u;
            values(r, col) = int((state >> 16) % std::uint32_t(c.distinctValues));
        }
    // A frame of one value down the left and right edges and along the bottom: a U through
    // every band, whose arms meet only in the last row.
    for (int r = domain.lbound(0); r <= domain.ubound(0); ++r) {
        // 7 is above every generated value (distinctValues is at most 5), so the frame is one
        // component of its own and never merges with the interior.
        values(r, domain.lbound(1)) = 7;
        values(r, domain.ubound(1)) = 7;
    }
    for (int col = domain.lbound(1); col <= domain.ubound(1); ++col)
        values(domain.ubound(0), col) = 7;
    // Numbering starts at 10 to match the counter below.
    const std::vector<int> expected = floodFilledComponents(values, domain, 10);

    for (const int threads : {1, 3, 8}) {
        // The override fixes the worker count for this labelling and is set back to 0 before the
        // checks.
        platform::ProcessorCount::setOverride(threads);
        IntArray labels(values.shape());
        labels.reindexSelf(values.lbound());
        labels = 99;
        int counter = 10;
        labelComponents(labels, values, domain, counter);
        platform::ProcessorCount::setOverride(0);
        EXPECT_EQ(valuesIn(labels, domain), expected) << threads << " threads";
        // The counter ends one past the highest flood-fill number, so labelComponents used exactly
        // those numbers.
        EXPECT_EQ(counter, *std::max_element(expected.begin(), expected.end()) + 1);
        EXPECT_EQ(labels(domain.lbound(0) - 1, domain.lbound(1) - 1), 99) << "outside untouched";
    }
}

// Row counts run from 40 to 520. With a single column the frame covers every pixel, giving one
// component.
INSTANTIATE_TEST_SUITE_P(Bands, LabelComponentsManyRows,
                         ::testing::Values(ManyRowsCase {"OneBand", 40, 30, 2},
                                           ManyRowsCase {"BandBorderExact", 256, 17, 2},
                                           ManyRowsCase {"ShortLastBand", 300, 23, 2},
                                           ManyRowsCase {"ManyValues", 520, 41, 5},
                                           ManyRowsCase {"OneColumn", 400, 1, 2}),
                         [](const ::testing::TestParamInfo<ManyRowsCase> &info) {
                             return std::string(info.param.name);
                         });
