/*
 * Tests the hill analysis of the segmentation at two levels. At the first level, the hysteresis
 * walk that splits a one-dimensional histogram into hills and the ranking that gives each valley
 * its dominant peaks and picks the most salient one are called directly on hand-made histograms.
 * At the second level, the stage is run inside full updates: each channel's hill list must start
 * with a null hill and then hold every cell's hills in array order, with firstHill and endHill
 * making contiguous runs. Other tests check that the lists do not depend on the worker count, stay
 * untouched when nothing changes, and are rebuilt after a featureTol change or a cancellation. The
 * remaining tests cover the stage's progress reports and the inputs it refuses.
 */
#include "engine/classification/FeaturePass.h"
#include "engine/classification/Segmentation.h"
#include "engine/interface/NyExCancel.h"
#include "engine/interface/XuUI.h"
#include "platform/ProcessorCount.h"

#include "engine/TestImages.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using Seg = classification::Segmentation<6, 0>;
using Hill = Seg::Hill;
using Histogram1D = Seg::Histogram1D;
using Stage = Seg::Stage;
using tessel::utility::Pixel6Array;
using tessel::utility::ProgressScope;

namespace {

// Marks a hill with no valley to its right, which is the last hill of every histogram.
constexpr int kNoValley = Hill::kNoValley;

/// A histogram of shift 0 whose bins, numbered from `firstBin`, hold `counts`.
Histogram1D histogramWith(const std::vector<int> &counts, int firstBin = 0)
{
    // The setRange arguments are expected to give shift 0 for these short ranges, so each bin
    // holds one value and bin numbers equal the values written here.
    Histogram1D h;
    h.setRange(firstBin, firstBin + int(counts.size()) - 1, 8, 0);
    EXPECT_EQ(h.shift, 0);
    for (int i = 0; i < int(counts.size()); ++i)
        h.bins(firstBin + i) = counts[std::size_t(i)];
    return h;
}

/// A stand-in for hills of earlier histograms, so that list indices are not histogram offsets.
Hill sentinelHill()
{
    // The field values are ones the walk never produces for the test histograms, so a sentinel
    // that is overwritten or moved is easy to detect.
    Hill hill;
    hill.peak = 99;
    hill.peakCount = 12345;
    hill.valleyCount = 7;
    return hill;
}

/// The histogram's hills in a list that already holds two other hills, ranked.
std::vector<Hill> rankedHills(Histogram1D &h, float ratio)
{
    // Two hills ahead of the histogram's own make firstHill 2, so ranking must use list indices
    // offset by firstHill, not positions counted from zero.
    std::vector<Hill> hills(2, sentinelHill());
    // firstHill is set before the walk and endHill after it, because rankValleys works only on the
    // range between them.
    h.firstHill = int(hills.size());
    Seg::findHills(h, hills, ratio);
    h.endHill = int(hills.size());
    Seg::rankValleys(h, hills);
    return hills;
}

Seg::Parameters analysisParameters(float featureTol = 1.05f)
{
    Seg::Parameters p;
    p.colourBits = 4;
    p.featureTol = featureTol;
    p.imageTol = 2.03f;
    p.focus = 0.0f;
    p.reserved7 = 0.0f;
    p.interpolation = 0;
    p.resolution = 3;
    p.overlap = 1;
    p.histogramMode = 4;
    p.inFocusEdgeWidth = 2;
    return p;
}

void updateWith(Seg &segmentation, const Pixel6Array &features, const Seg::Parameters &p)
{
    segmentation.setInput(features);
    segmentation.parameters() = p;
    segmentation.update(ProgressScope());
}

/// Every hill field but the histogram pointer, which differs between objects.
bool sameHill(const Hill &a, const Hill &b)
{
    // Hills from two objects point to different histograms, so comparing them field by field is
    // the only way to test them for equality.
    return a.peak == b.peak && a.peakCount == b.peakCount && a.lowerPeak == b.lowerPeak
        && a.peakDistance == b.peakDistance && a.valleyCount == b.valleyCount
        && a.valley == b.valley;
}

/// The hill lists and the histograms' hill indices of two objects agree exactly.
void expectSameHills(const Seg &a, const Seg &b)
{
    // Compares the lists channel by channel and then every cell's firstHill, endHill and
    // bestValley, so two results match only when both the hills and their indices agree.
    for (int k = 0; k < Seg::kLevels; ++k) {
        const std::vector<Hill> &la = a.hillList(k);
        const std::vector<Hill> &lb = b.hillList(k);
        ASSERT_EQ(la.size(), lb.size()) << "channel " << k;
        for (std::size_t i = 0; i < la.size(); ++i)
            ASSERT_TRUE(sameHill(la[i], lb[i])) << "channel " << k << " hill " << i;
    }
    const Seg::CellHistogramArray &ca = a.cellHistograms();
    const Seg::CellHistogramArray &cb = b.cellHistograms();
    ASSERT_EQ(ca.extent(0), cb.extent(0));
    ASSERT_EQ(ca.extent(1), cb.extent(1));
    for (int gi = ca.lbound(0); gi <= ca.ubound(0); ++gi)
        for (int gj = ca.lbound(1); gj <= ca.ubound(1); ++gj)
            for (int k = 0; k < Seg::kLevels; ++k) {
                ASSERT_EQ(ca(gi, gj)(k).firstHill, cb(gi, gj)(k).firstHill);
                ASSERT_EQ(ca(gi, gj)(k).endHill, cb(gi, gj)(k).endHill);
                ASSERT_EQ(ca(gi, gj)(k).bestValley, cb(gi, gj)(k).bestValley);
            }
}

/// Saliency as a real number, only to state which valleys are more salient in messages.
double saliency(const Hill &h)
{
    // For {10, 2, 10} the first hill has lowerPeak 10 and valleyCount 2, giving saliency 5. An
    // empty valley gives infinity, so it outranks any valley with a count.
    return h.valleyCount == 0 ? std::numeric_limits<double>::infinity()
                              : double(h.lowerPeak) / double(h.valleyCount);
}

/// Checks what every histogram's hills must satisfy, from the bins alone.
void expectHistogramHills(const Histogram1D &h, const std::vector<Hill> &hills, float ratio)
{
    // Rechecks a histogram's hills from its bins alone, without repeating the walk. Each hill must
    // belong to h, and its peak must be the first highest bin between the neighbouring valleys.
    // Every hill but the last needs a valley that is the first lowest bin between its peak and the
    // next one, with both peaks above ratio times the valley count. The last hill has no valley
    // and all its ranking fields are zero.
    const int f = h.firstHill;
    const int e = h.endHill;
    ASSERT_LT(f, e);
    for (int k = f; k < e; ++k) {
        const Hill &hill = hills[std::size_t(k)];
        ASSERT_EQ(hill.histogram, &h);
        ASSERT_GE(hill.peak, h.firstBin());
        ASSERT_LE(hill.peak, h.lastBin());
        ASSERT_EQ(hill.peakCount, h.bins(hill.peak));
        // The peak is the first highest bin between the neighbouring valleys.
        const int from = k == f ? h.firstBin() : hills[std::size_t(k - 1)].valley + 1;
        const int to = k + 1 == e ? h.lastBin() : hill.valley - 1;
        for (int b = from; b <= to; ++b)
            ASSERT_TRUE(h.bins(b) < hill.peakCount
                        || (h.bins(b) == hill.peakCount && b >= hill.peak))
                << "bin " << b << " against peak " << hill.peak;
        if (k + 1 == e) {
            ASSERT_EQ(hill.valley, kNoValley);
            ASSERT_EQ(hill.valleyCount, 0);
            ASSERT_EQ(hill.lowerPeak, 0);
            ASSERT_EQ(hill.peakDistance, 0);
            continue;
        }
        const Hill &next = hills[std::size_t(k + 1)];
        ASSERT_LT(hill.peak, hill.valley);
        ASSERT_LT(hill.valley, next.peak);
        ASSERT_EQ(hill.valleyCount, h.bins(hill.valley));
        // The valley is the first lowest bin between the two peaks, and clears the hysteresis.
        for (int b = hill.peak + 1; b < next.peak; ++b)
            ASSERT_TRUE(h.bins(b) > hill.valleyCount
                        || (h.bins(b) == hill.valleyCount && b >= hill.valley));
        ASSERT_GT(double(hill.peakCount), double(ratio) * hill.valleyCount);
        // Both neighbouring peaks must exceed the ratio times the valley count; a dip that fails
        // either test must not open a valley.
        ASSERT_GT(double(next.peakCount), double(ratio) * hill.valleyCount);
        // Never a valley above a peak: the dominant peaks are at least the neighbouring ones.
        ASSERT_GE(hill.lowerPeak, std::min(hill.peakCount, next.peakCount));
        ASSERT_GT(hill.lowerPeak, hill.valleyCount);
        // The dominant peak may lie beyond the next peak, so the distance can be larger than the
        // gap between neighbouring peaks but never smaller.
        ASSERT_GE(hill.peakDistance, next.peak - hill.peak);
    }
    if (e - f == 1) {
        ASSERT_EQ(h.bestValley, -1);
        return;
    }
    // bestValley is a list index between f and e - 2, because the last hill has no valley to rank.
    ASSERT_GE(h.bestValley, f);
    ASSERT_LT(h.bestValley, e - 1);
    const Hill &best = hills[std::size_t(h.bestValley)];
    for (int k = f; k + 1 < e; ++k) {
        const Hill &hill = hills[std::size_t(k)];
        ASSERT_FALSE(hill.moreSalientThan(best)) << saliency(hill) << " > " << saliency(best);
        // Valleys before the best one must be strictly less salient, so a tie always goes to the
        // earliest valley.
        if (k < h.bestValley) {
            ASSERT_TRUE(best.moreSalientThan(hill)) << "an earlier valley ties the best one";
        }
    }
}

/// Checks the layout of every hill list: the null hill, then the cells' hills in array order.
void expectHillLists(const Seg &segmentation)
{
    // Checks the list as a whole: index 0 is the null hill, which points to the object's null
    // histogram. The cells' hills follow with gi outer and gj inner, and each histogram must start
    // where the one before it ended. The final count must equal the list size, so the list has no
    // gaps and no extra hills.
    const float ratio = segmentation.parameters().featureTol;
    const Seg::CellHistogramArray &cells = segmentation.cellHistograms();
    for (int k = 0; k < Seg::kLevels; ++k) {
        const std::vector<Hill> &hills = segmentation.hillList(k);
        ASSERT_FALSE(hills.empty());
        const Hill &null = hills[0];
        EXPECT_EQ(null.peak, 0);
        EXPECT_EQ(null.peakCount, 0);
        EXPECT_EQ(null.valley, kNoValley);
        EXPECT_EQ(null.valleyCount, 0);
        EXPECT_EQ(null.lowerPeak, 0);
        EXPECT_EQ(null.peakDistance, 0);
        EXPECT_EQ(null.histogram, &segmentation.nullHistogram());
        int next = 1;
        for (int gi = cells.lbound(0); gi <= cells.ubound(0); ++gi) {
            for (int gj = cells.lbound(1); gj <= cells.ubound(1); ++gj) {
                const Histogram1D &h = cells(gi, gj)(k);
                ASSERT_EQ(h.firstHill, next) << "cell " << gi << ", " << gj;
                ASSERT_NO_FATAL_FAILURE(expectHistogramHills(h, hills, ratio))
                    << "channel " << k << " cell " << gi << ", " << gj;
                next = h.endHill;
            }
        }
        ASSERT_EQ(std::size_t(next), hills.size());
    }
}

/// Records every fraction; throws NyExCancel at report number `cancelAt` (1-based, 0 never).
class RecordingSink : public tessel::utility::XuUI
{
public:
    // With the default of 0 the sink never throws, because the count is at least 1 once a fraction
    // has been pushed.
    explicit RecordingSink(int cancelAt = 0) : cancelAt_(cancelAt) { }

    void report(float fraction, const std::string &) override
    {
        fractions.push_back(fraction);
        // The fraction is stored before the throw, so the cancelling report is itself counted in
        // fractions.
        if (int(fractions.size()) == cancelAt_)
            throw NyExCancel();
    }

    std::vector<float> fractions;

private:
    int cancelAt_;
};

/// The histogram stage reports once per channel and once more when it runs out of channels.
constexpr int kHistogramStageReports = 7;
// Four reports per channel, at a quarter, half, three quarters and the end of the channel's share.
constexpr int kReportsPerChannel = 4;

} // namespace

// ---- The hysteresis walk ------------------------------------------------------------------------

namespace {

// One walk over hand-made bins: counts start at bin firstBin, and the expected hills give bin
// numbers in left-to-right order.
struct WalkCase
{
    const char *name;
    std::vector<int> counts;
    int firstBin;
    float ratio;
    std::vector<std::pair<int, int>> hills; ///< (peak, valley)
};

GLIM_CASE_NAME(WalkCase, name);

// Hysteresis cases. With {10, 9, 10}, a ratio of 1.2 needs peaks above 10.8, so no valley opens;
// 1.05 needs only 9.45, so the dip splits the hills. With {8, 6, 7, 2, 9} and ratio 1.5, the dip
// to 6 fails because 9 > 8, while the dip to 2 needs only 3 and becomes the valley. With {9, 3, 4,
// 3, 9}, the rise to 4 stays below 4.5, so the walk goes on and the valley stays at the first
// lowest bin, 1.
const WalkCase kWalkCases[] = {
    {"Flat", {7, 7, 7, 7}, 0, 1.05f, {{0, kNoValley}}},
    {"OneBin", {4}, 0, 1.05f, {{0, kNoValley}}},
    {"DeepValleySplits", {10, 2, 10}, 0, 1.05f, {{0, 1}, {2, kNoValley}}},
    {"ShallowDipOpensNoValley", {10, 9, 10}, 0, 1.2f, {{0, kNoValley}}},
    {"ShallowDipSplitsAtALowRatio", {10, 9, 10}, 0, 1.05f, {{0, 1}, {2, kNoValley}}},
    {"TiesNeverSplitAtRatioOne", {5, 5, 3, 3, 5, 5}, 0, 1.0f, {{0, 2}, {4, kNoValley}}},
    {"EveryStrictFallAndRiseSplitsAtRatioOne",
     {3, 2, 3, 2, 3},
     0,
     1.0f,
     {{0, 1}, {2, 3}, {4, kNoValley}}},
    {"OneSlopeUpAndDown", {1, 4, 9, 4, 1}, 0, 1.05f, {{2, kNoValley}}},
    {"ValleyFollowsTheLowestBin", {8, 3, 1, 2, 8}, 0, 1.5f, {{0, 2}, {4, kNoValley}}},
    {"FallMustClearTheRatio", {8, 6, 7, 2, 9}, 0, 1.5f, {{0, 3}, {4, kNoValley}}},
    {"RiseMustClearTheRatio", {9, 3, 4, 3, 9}, 0, 1.5f, {{0, 1}, {4, kNoValley}}},
    {"UnfinishedRiseLeavesOneHill", {9, 3, 4}, 0, 1.5f, {{0, kNoValley}}},
    {"EmptyBinsFormAValley", {5, 0, 0, 5}, 0, 1.05f, {{0, 1}, {3, kNoValley}}},
    {"PeaksAreBinNumbers", {1, 6, 1, 6}, 100, 1.05f, {{101, 102}, {103, kNoValley}}},
    {"UpToTheLastByteBin", {1, 9, 1, 1, 9, 1}, 250, 1.05f, {{251, 252}, {254, kNoValley}}},
};

} // namespace

class HillWalk : public ::testing::TestWithParam<WalkCase>
{
};

// The walk must append after what the list already holds and leave that untouched. Ranking fields
// stay zero, because only rankValleys fills them.
TEST_P(HillWalk, AppendsTheHillsLeftToRight)
{
    const WalkCase &c = GetParam();
    const Histogram1D h = histogramWith(c.counts, c.firstBin);
    // A sentinel at index 0 means the walk's hills must start at index 1.
    std::vector<Hill> hills(1, sentinelHill());
    Seg::findHills(h, hills, c.ratio);

    ASSERT_EQ(hills.size(), c.hills.size() + 1);
    EXPECT_TRUE(sameHill(hills[0], sentinelHill()));
    for (std::size_t i = 0; i < c.hills.size(); ++i) {
        const Hill &hill = hills[i + 1];
        const auto [peak, valley] = c.hills[i];
        EXPECT_EQ(hill.peak, peak) << "hill " << i;
        EXPECT_EQ(hill.valley, valley) << "hill " << i;
        EXPECT_EQ(hill.peakCount, c.counts[std::size_t(peak - c.firstBin)]);
        EXPECT_EQ(hill.valleyCount,
                  valley == kNoValley ? 0 : c.counts[std::size_t(valley - c.firstBin)]);
        EXPECT_EQ(hill.histogram, &h);
        EXPECT_EQ(hill.lowerPeak, 0);
        EXPECT_EQ(hill.peakDistance, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HillWalk, ::testing::ValuesIn(kWalkCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(HillWalk, WideBinsAreNumberedByBin)
{
    Histogram1D h;
    // With shift 4 each bin covers 16 values, and the hills must be numbered by bin, 0..15, not by
    // value.
    h.setRange(0, 255, 4, 0); // shift 4: bins 0 .. 15
    ASSERT_EQ(h.shift, 4);
    h.bins = 1;
    h.bins(3) = 50;
    h.bins(12) = 40;
    std::vector<Hill> hills;
    Seg::findHills(h, hills, 1.05f);
    ASSERT_EQ(hills.size(), 2u);
    EXPECT_EQ(hills[0].peak, 3);
    // Every bin between the two peaks holds 1, so the valley is the first of them, bin 4.
    EXPECT_EQ(hills[0].valley, 4);
    EXPECT_EQ(hills[1].peak, 12);
    EXPECT_EQ(hills[1].valley, kNoValley);
}

TEST(HillWalk, UnusableInputIsRefusedBeforeAnythingIsAppended)
{
    Histogram1D wide;
    wide.setRange(0, 300, 9, 0); // bins up to 300 would pass the no-valley mark
    wide.bins = 1;
    Histogram1D negative = histogramWith({3, -1, 3});
    Histogram1D below;
    below.setRange(-4, 3, 8, 0);
    below.bins = 1;
    const Histogram1D fine = histogramWith({3, 1, 3});
    const std::pair<const Histogram1D *, float> refused[] = {
        {&wide, 1.05f},
        {&negative, 1.05f},
        {&below, 1.05f},
        {&fine, 0.0f},
        {&fine, -1.05f},
        {&fine, std::numeric_limits<float>::quiet_NaN()},
        {&fine, std::numeric_limits<float>::infinity()},
    };
    for (const auto &[histogram, ratio] : refused) {
        std::vector<Hill> hills(1, sentinelHill());
        EXPECT_THROW(Seg::findHills(*histogram, hills, ratio), std::invalid_argument);
        // The list still holds only its sentinel, so a refused call appends nothing.
        EXPECT_EQ(hills.size(), 1u);
    }
}

// ---- Valley ranking -----------------------------------------------------------------------------

namespace {

// Expected ranking for one histogram at featureTol 1.05; best counts from the histogram's first
// hill, not from the start of the list.
struct RankCase
{
    const char *name;
    std::vector<int> counts;
    std::vector<std::pair<int, int>>
        ranks; ///< (lowerPeak, peakDistance) of every hill but the last
    int best; ///< among the histogram's hills, -1 for none
};

GLIM_CASE_NAME(RankCase, name);

// All with featureTol 1.05.
const RankCase kRankCases[] = {
    {"OneValley", {10, 2, 10}, {{10, 2}}, 0},
    {"OneHill", {3, 5, 3}, {}, -1},
    {"FlatHasNoValley", {4, 4, 4, 4}, {}, -1},
    {"RightWalkTakesTheHigherPeakBeyond", {10, 1, 5, 3, 8}, {{8, 4}, {5, 2}}, 0},
    {"LeftWalkCrossesHigherValleys", {9, 6, 8, 1, 7}, {{8, 2}, {7, 4}}, 1},
    {"RightWalkStopsOnceItsPeakIsTheLowerOne", {5, 1, 9, 3, 12}, {{5, 2}, {9, 2}}, 0},
    {"RightWalkCrossesHigherValleys", {12, 1, 5, 4, 9, 2, 11}, {{11, 6}, {5, 2}, {9, 2}}, 0},
    {"LeftWalkGoesToTheFirstHill", {11, 2, 9, 4, 5, 1, 12}, {{9, 2}, {9, 4}, {11, 6}}, 2},
    {"LeftWalkCrossesAnEqualValley", {9, 2, 5, 2, 6}, {{6, 4}, {6, 4}}, 0},
    {"RightWalkCrossesAnEqualValley", {10, 2, 5, 1, 6, 2, 9}, {{9, 6}, {9, 6}, {6, 2}}, 1},
    {"EqualPeaksKeepTheNearestOne", {6, 2, 6, 2, 6}, {{6, 2}, {6, 2}}, 0},
    {"EqualSaliencyKeepsTheFirstValley", {10, 2, 10, 1, 5}, {{10, 2}, {5, 2}}, 0},
    {"EmptyValleyIsInfinitelySalient", {100, 1, 5, 0, 5}, {{5, 2}, {5, 4}}, 1},
    {"TwoEmptyValleysTie", {5, 0, 5, 0, 5}, {{5, 2}, {5, 2}}, 0},
};

} // namespace

class ValleyRanking : public ::testing::TestWithParam<RankCase>
{
};

TEST_P(ValleyRanking, DominantPeaksAndTheMostSalientValley)
{
    // Each case is ranked behind two sentinels, so every expected index is offset by firstHill.
    const RankCase &c = GetParam();
    Histogram1D h = histogramWith(c.counts);
    const std::vector<Hill> hills = rankedHills(h, 1.05f);
    ASSERT_EQ(h.endHill - h.firstHill, int(c.ranks.size()) + 1);
    for (std::size_t i = 0; i < c.ranks.size(); ++i) {
        EXPECT_EQ(hills[std::size_t(h.firstHill) + i].lowerPeak, c.ranks[i].first) << "hill " << i;
        EXPECT_EQ(hills[std::size_t(h.firstHill) + i].peakDistance, c.ranks[i].second)
            << "hill " << i;
    }
    const Hill &last = hills[std::size_t(h.endHill - 1)];
    EXPECT_EQ(last.lowerPeak, 0);
    EXPECT_EQ(last.peakDistance, 0);
    // A best of -1 means no valley, and bestValley must then be -1 itself, not firstHill - 1.
    EXPECT_EQ(h.bestValley, c.best < 0 ? -1 : h.firstHill + c.best);
    // The hills before the histogram's own are untouched.
    EXPECT_TRUE(sameHill(hills[0], sentinelHill()));
    EXPECT_TRUE(sameHill(hills[1], sentinelHill()));
    ASSERT_NO_FATAL_FAILURE(expectHistogramHills(h, hills, 1.05f));
}

INSTANTIATE_TEST_SUITE_P(Cases, ValleyRanking, ::testing::ValuesIn(kRankCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ValleyRanking, WorkedExampleHasSaliencyFive)
{
    Histogram1D h = histogramWith({10, 2, 10});
    const std::vector<Hill> hills = rankedHills(h, 1.05f);
    const Hill &first = hills[std::size_t(h.firstHill)];
    EXPECT_EQ(first.peak, 0);
    EXPECT_EQ(first.valley, 1);
    EXPECT_EQ(first.valleyCount, 2);
    EXPECT_EQ(first.lowerPeak, 10);
    EXPECT_EQ(first.peakDistance, 2);
    EXPECT_DOUBLE_EQ(saliency(first), 5.0);
    EXPECT_EQ(h.bestValley, h.firstHill);
}

TEST(ValleyRanking, HillsOutsideTheListAreRefused)
{
    Histogram1D h = histogramWith({10, 2, 10});
    std::vector<Hill> hills;
    Seg::findHills(h, hills, 1.05f);
    const std::pair<int, int> ranges[] = {{-1, 1}, {2, 1}, {0, 3}};
    for (const auto &[first, end] : ranges) {
        h.firstHill = first;
        h.endHill = end;
        EXPECT_THROW(Seg::rankValleys(h, hills), std::invalid_argument);
    }
}

namespace {

// Two valleys' lowerPeak and valleyCount, and the results expected from comparing them in both
// orders.
struct SaliencyCase
{
    int lowerPeak;
    int valleyCount;
    int otherLowerPeak;
    int otherValleyCount;
    bool more; ///< first more salient than the second
    bool less; ///< second more salient than the first
};

const SaliencyCase kSaliencyCases[] = {
    {10, 2, 9, 2, true, false},
    {10, 2, 5, 1, false, false}, // equal ratios tie
    {1, 0, 1000000, 1, true, false}, // an empty valley beats any finite one
    {1, 0, 7, 0, false, false}, // two empty valleys tie
    // 1 + 1/2147483646 against 1 + 1/2147483645: equal in double precision, not in fact.
    {2147483647, 2147483646, 2147483646, 2147483645, false, true},
};

} // namespace

// Each pair is compared in both directions. A tie must give false both ways, and a real difference
// must give exactly one true, even where the two ratios round to the same double.
TEST(ValleyRanking, SaliencyIsComparedExactly)
{
    for (const SaliencyCase &c : kSaliencyCases) {
        Hill a;
        a.lowerPeak = c.lowerPeak;
        a.valleyCount = c.valleyCount;
        Hill b;
        b.lowerPeak = c.otherLowerPeak;
        b.valleyCount = c.otherValleyCount;
        EXPECT_EQ(a.moreSalientThan(b), c.more) << c.lowerPeak << "/" << c.valleyCount;
        EXPECT_EQ(b.moreSalientThan(a), c.less) << c.lowerPeak << "/" << c.valleyCount;
    }
}

// ---- The stage ----------------------------------------------------------------------------------

class HillStage : public ::testing::Test
{
protected:
    // Every HillStage test starts from a completed update of 31 by 44 random features with the
    // default parameters.
    void SetUp() override
    {
        updateWith(segmentation, testimages::randomFeatures(31, 44, 7u), analysisParameters());
    }

    Seg segmentation;
};

// A list longer than the cell count plus one means at least one cell in that channel has more than
// one hill.
TEST_F(HillStage, EveryListStartsWithTheNullHillAndFollowsTheCells)
{
    ASSERT_NO_FATAL_FAILURE(expectHillLists(segmentation));
    // Random ramps give more than one hill somewhere in every channel.
    for (int k = 0; k < Seg::kLevels; ++k)
        EXPECT_GT(segmentation.hillList(k).size(), segmentation.cellHistograms().size() + 1);
}

// Every feature is 77, so each cell histogram has a single hill peaking at bin 77, no valley and
// no best valley, and each list holds one hill per cell after the null hill.
TEST(HillStageImage, AConstantImageHasOneHillPerCell)
{
    Pixel6Array features(10, 14);
    features = tessel::utility::Pixel6(77);
    Seg segmentation;
    updateWith(segmentation, features, analysisParameters());
    const Seg::CellHistogramArray &cells = segmentation.cellHistograms();
    for (int k = 0; k < Seg::kLevels; ++k) {
        const std::vector<Hill> &hills = segmentation.hillList(k);
        ASSERT_EQ(hills.size(), std::size_t(cells.numElements()) + 1);
        int index = 1;
        for (int gi = cells.lbound(0); gi <= cells.ubound(0); ++gi)
            for (int gj = cells.lbound(1); gj <= cells.ubound(1); ++gj, ++index) {
                const Histogram1D &h = cells(gi, gj)(k);
                EXPECT_EQ(h.firstHill, index);
                EXPECT_EQ(h.endHill, index + 1);
                EXPECT_EQ(h.bestValley, -1);
                const Hill &hill = hills[std::size_t(index)];
                EXPECT_EQ(hill.peak, 77);
                EXPECT_EQ(hill.peakCount, h.bins(77));
                EXPECT_EQ(hill.valley, kNoValley);
                EXPECT_EQ(hill.valleyCount, 0);
                EXPECT_EQ(hill.histogram, &h);
            }
    }
}

namespace {

struct SettingsCase
{
    const char *name;
    int colourBits;
    int interpolation;
    int resolution;
    int overlap;
    float featureTol;
};
GLIM_CASE_NAME(SettingsCase, name);

} // namespace

// Runs the full stage under several settings and checks only the list invariants, since the exact
// hills depend on the settings.
class HillStageSettings : public ::testing::TestWithParam<SettingsCase>
{
};

TEST_P(HillStageSettings, HillListsHoldTheirInvariants)
{
    const SettingsCase &c = GetParam();
    Seg::Parameters p = analysisParameters(c.featureTol);
    p.colourBits = c.colourBits;
    p.interpolation = c.interpolation;
    p.resolution = c.resolution;
    p.overlap = c.overlap;
    Seg segmentation;
    updateWith(segmentation, testimages::randomFeatures(37, 29, 11u, 90), p);
    ASSERT_NO_FATAL_FAILURE(expectHillLists(segmentation));
}

// The cases run from 0 to 8 colour bits, interpolation 0 to 3, resolution 2 to 40, overlap 0 to 3
// and featureTol 1 to 2.
INSTANTIATE_TEST_SUITE_P(
    Settings, HillStageSettings,
    ::testing::Values(
        SettingsCase {"4 colour bits, interpolation 0, resolution 3, overlap 1, featureTol 1.05", 4,
                      0, 3, 1, 1.05f},
        SettingsCase {"8 colour bits, interpolation 1, resolution 4, overlap 0, featureTol 1", 8, 1,
                      4, 0, 1.0f},
        SettingsCase {"8 colour bits, interpolation 2, resolution 5, overlap 2, featureTol 1.3", 8,
                      2, 5, 2, 1.3f},
        SettingsCase {"6 colour bits, interpolation 3, resolution 2, overlap 1, featureTol 2", 6, 3,
                      2, 1, 2.0f},
        SettingsCase {"0 colour bits, interpolation 0, resolution 7, overlap 3, featureTol 1.05", 0,
                      0, 7, 3, 1.05f},
        SettingsCase {"5 colour bits, interpolation 2, resolution 40, overlap 1, featureTol 1.1", 5,
                      2, 40, 1, 1.1f}));

// The feature pass and the update both run under each worker count. The hill lists and every
// cell's indices must then agree exactly between 1 and 8 workers.
TEST(HillStageImage, PhotographHillsDoNotDependOnTheThreadCount)
{
    const tessel::utility::RgbaArray image = testimages::loadWorkingImage("coffee-600x400.png");
    const Seg::Parameters p = analysisParameters();
    Seg results[2];
    const int threadCounts[2] = {1, 8};
    for (int i = 0; i < 2; ++i) {
        platform::ProcessorCount::setOverride(threadCounts[i]);
        const Pixel6Array features
            = classification::FeaturePass::run(image, {2, 7, 1.0f / 6.0f}, ProgressScope());
        updateWith(results[i], features, p);
    }
    platform::ProcessorCount::setOverride(0);
    ASSERT_NO_FATAL_FAILURE(expectHillLists(results[0]));
    ASSERT_NO_FATAL_FAILURE(expectSameHills(results[0], results[1]));
}

// An update with nothing changed must return false and must not run the hill stage. The lists must
// keep their storage and their contents.
TEST_F(HillStage, UnchangedParametersKeepTheListsAndTheirIndices)
{
    std::vector<const Hill *> storage;
    std::vector<std::vector<Hill>> before;
    for (int k = 0; k < Seg::kLevels; ++k) {
        storage.push_back(segmentation.hillList(k).data());
        before.push_back(segmentation.hillList(k));
    }
    const int runs = segmentation.stageRunCount(Stage::Hills);
    EXPECT_FALSE(segmentation.update(ProgressScope()));
    EXPECT_EQ(segmentation.stageRunCount(Stage::Hills), runs);
    for (int k = 0; k < Seg::kLevels; ++k) {
        EXPECT_EQ(segmentation.hillList(k).data(), storage[std::size_t(k)]);
        ASSERT_EQ(segmentation.hillList(k).size(), before[std::size_t(k)].size());
        for (std::size_t i = 0; i < before[std::size_t(k)].size(); ++i)
            EXPECT_TRUE(sameHill(segmentation.hillList(k)[i], before[std::size_t(k)][i]));
    }
    ASSERT_NO_FATAL_FAILURE(expectHillLists(segmentation));
}

// Changing only featureTol must rerun the hill stage once and leave the histograms in the same
// storage. The result must match a fresh analysis of the same feature image at 1.5.
TEST_F(HillStage, FeatureTolAloneRecomputesTheHillsButNoHistogram)
{
    const Seg::CellHistogramArray histogramsBefore = segmentation.cellHistograms();
    std::size_t hillsBefore = 0;
    for (int k = 0; k < Seg::kLevels; ++k)
        hillsBefore += segmentation.hillList(k).size();
    const int histogramRuns = segmentation.stageRunCount(Stage::Histograms);
    const int hillRuns = segmentation.stageRunCount(Stage::Hills);

    segmentation.parameters().featureTol = 1.5f;
    EXPECT_TRUE(segmentation.update(ProgressScope()));
    EXPECT_EQ(segmentation.stageRunCount(Stage::Histograms), histogramRuns);
    EXPECT_EQ(segmentation.stageRunCount(Stage::Hills), hillRuns + 1);
    EXPECT_EQ(segmentation.cellHistograms().data(), histogramsBefore.data());

    // A stricter ratio finds fewer valleys, and the lists are those of a fresh analysis.
    std::size_t hillsAfter = 0;
    for (int k = 0; k < Seg::kLevels; ++k)
        hillsAfter += segmentation.hillList(k).size();
    // A higher ratio is harder for a dip to clear, so for these features the total number of hills
    // must fall.
    EXPECT_LT(hillsAfter, hillsBefore);
    ASSERT_NO_FATAL_FAILURE(expectHillLists(segmentation));
    Seg fresh;
    updateWith(fresh, segmentation.featureImage(), analysisParameters(1.5f));
    ASSERT_NO_FATAL_FAILURE(expectSameHills(segmentation, fresh));
}

TEST_F(HillStage, ReportsFourTimesPerChannelWithinItsShare)
{
    // The level states are reset, so the recorded reports must include the histogram stage's 7
    // before the hill stage's.
    segmentation.resetLevelStates();
    RecordingSink sink;
    segmentation.update(ProgressScope(&sink, 0.0f, 1.0f));
    const int stageReports = Seg::kLevels * kReportsPerChannel;
    ASSERT_GE(int(sink.fractions.size()), kHistogramStageReports + stageReports);

    // The stage runs from 1/7 to 2/7; channel i ends at (i + 0.99) / 6 of that.
    const ProgressScope stage(nullptr, float(1.0 / 7.0), float(2.0 / 7.0));
    float start = stage.lo();
    for (int channel = 0; channel < Seg::kLevels; ++channel) {
        const float end = stage.at((float(channel) + 0.99f) / 6.0f);
        const float expected[kReportsPerChannel]
            = {0.75f * start + 0.25f * end, (start + end) / 2.0f, 0.25f * start + 0.75f * end, end};
        for (int r = 0; r < kReportsPerChannel; ++r) {
            const std::size_t at
                = std::size_t(kHistogramStageReports + channel * kReportsPerChannel + r);
            EXPECT_FLOAT_EQ(sink.fractions[at], expected[r]) << "channel " << channel;
        }
        // Each channel's share starts where the previous channel's ended; the first one starts at
        // the stage's lower end.
        start = end;
    }
}

// The parameter is the report number, counted within the hill stage, at which the sink cancels.
class HillStageCancel : public HillStage, public ::testing::WithParamInterface<int>
{
};

TEST_P(HillStageCancel, LeavesEveryRecordStaleAndTheNextUpdateRebuilds)
{
    // Only featureTol changes, so the update skips the histogram stage and runs just the hill
    // stage, whose reports follow the histogram stage's seven.
    segmentation.parameters().featureTol = 1.3f;
    const int hillRuns = segmentation.stageRunCount(Stage::Hills);
    const int histogramRuns = segmentation.stageRunCount(Stage::Histograms);
    RecordingSink sink(kHistogramStageReports + GetParam());
    EXPECT_THROW(segmentation.update(ProgressScope(&sink, 0.0f, 1.0f)), NyExCancel);
    // Only the stage's own reports were made: the histograms were current.
    EXPECT_EQ(int(sink.fractions.size()), kHistogramStageReports + GetParam());
    EXPECT_EQ(segmentation.stageRunCount(Stage::Histograms), histogramRuns);
    // A cancelled run does not count as a run of the hill stage.
    EXPECT_EQ(segmentation.stageRunCount(Stage::Hills), hillRuns);
    // Every cached record is reset, so the next update must rebuild everything rather than trust a
    // stage that was half finished.
    for (int record = 0; record < Seg::kCachedRecords; ++record)
        EXPECT_EQ(segmentation.cachedParameters(record), Seg::Parameters());

    // The rebuild reruns the hill stage once and must match a fresh analysis at 1.3.
    EXPECT_TRUE(segmentation.update(ProgressScope()));
    EXPECT_EQ(segmentation.stageRunCount(Stage::Hills), hillRuns + 1);
    Seg fresh;
    updateWith(fresh, segmentation.featureImage(), analysisParameters(1.3f));
    ASSERT_NO_FATAL_FAILURE(expectSameHills(segmentation, fresh));
}

// The first report of channel 0, one in the middle of channel 2, the last one of channel 5.
INSTANTIATE_TEST_SUITE_P(AtReport, HillStageCancel, ::testing::Values(1, 11, 24));

// The ratios refused here are the ones findHills refuses. Each must surface from update as
// invalid_argument and leave the records stale, and a valid featureTol must then give a successful
// update with valid lists.
TEST_F(HillStage, UnusableFeatureTolIsAClearErrorAndLeavesRecordsStale)
{
    const float refused[] = {0.0f, -1.05f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity()};
    for (float featureTol : refused) {
        segmentation.parameters() = analysisParameters(featureTol);
        EXPECT_THROW(segmentation.update(ProgressScope()), std::invalid_argument);
        // Record 0 and the update record must both be reset after a refused update.
        EXPECT_EQ(segmentation.cachedParameters(0), Seg::Parameters());
        EXPECT_EQ(segmentation.cachedParameters(Seg::kUpdateRecord), Seg::Parameters());
    }
    segmentation.parameters() = analysisParameters();
    EXPECT_TRUE(segmentation.update(ProgressScope()));
    ASSERT_NO_FATAL_FAILURE(expectHillLists(segmentation));
}
