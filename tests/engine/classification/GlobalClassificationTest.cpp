/*
 * Tests GlobalClassification over six-component byte features with int labels. The order of calls
 * is reset with a feature image, then classify, which builds a histogram map for every level, then
 * partition, which writes each pixel's class label for one level and returns that level's label
 * count. The helpers build small one-row or uniform feature images and label images that share the
 * features' indices. Unwritten cells keep a fill value. Renumbered snapshots compare whole
 * classifications across worker counts, cancels and an injected allocation failure. ThreadOverride
 * and FaultGuard undo their global settings when they leave scope.
 */
#include "engine/classification/GlobalClassification.h"

#include "engine/classification/FeaturePass.h"
#include "engine/classification/WorkerPool.h"
#include "engine/interface/FaultInjection.h"
#include "engine/interface/NyExCancel.h"
#include "engine/interface/XuUI.h"
#include "platform/ProcessorCount.h"

#include "engine/TestImages.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

using Classification = classification::GlobalClassification<unsigned char, 6, int>;
using classification::FeaturePass;
using tessel::utility::Index2;
using tessel::utility::IntArray;
using tessel::utility::Pixel6;
using tessel::utility::Pixel6Array;
using tessel::utility::ProgressScope;

namespace {

// Every per-level loop below runs from 0 to kLevels - 1.
constexpr int kLevels = Classification::kLevelCount;

/// Forces the processor count for one test.
class ThreadOverride
{
public:
    explicit ThreadOverride(int count) { platform::ProcessorCount::setOverride(count); }
    ~ThreadOverride() { platform::ProcessorCount::setOverride(0); }
};

/// Disarms the allocation seam however the test ends.
class FaultGuard
{
public:
    // With 2, the test below expects the third flood to fail. The destructor passes -1 even when
    // the test throws.
    explicit FaultGuard(int succeeding) { nymask::FaultInjection::failAllocationAfter(succeeding); }
    ~FaultGuard() { nymask::FaultInjection::failAllocationAfter(-1); }
};

/// Records every fraction; throws NyExCancel on the report numbered cancelAt (from 1).
class RecordingSink : public tessel::utility::XuUI
{
public:
    explicit RecordingSink(int cancelAt = 0) : cancelAt_(cancelAt) { }

    // The fraction is recorded before the check, so the report that cancels is in the list too. A
    // cancelAt of 0 never cancels.
    void report(float fraction, const std::string & = std::string()) override
    {
        fractions.push_back(fraction);
        if (cancelAt_ > 0 && int(fractions.size()) == cancelAt_)
            throw NyExCancel();
    }

    std::vector<float> fractions;

private:
    int cancelAt_;
};

Pixel6 pixelOf(std::initializer_list<int> bytes)
{
    Pixel6 pixel;
    // Fills components in the order given; every call here passes six values, each narrowed to
    // unsigned char.
    int c = 0;
    for (int b : bytes)
        pixel(c++) = static_cast<unsigned char>(b);
    return pixel;
}

/// A one-row feature image: `count` pixels of each pixel value, in the order given.
Pixel6Array rowOf(const std::vector<std::pair<Pixel6, int>> &runs)
{
    // The width is the sum of the run lengths: runs of 3, 4 and 5 give a 1 by 12 image.
    int width = 0;
    for (const auto &run : runs)
        width += run.second;
    Pixel6Array features(1, width);
    int x = 0;
    for (const auto &run : runs)
        for (int i = 0; i < run.second; ++i)
            features(0, x++) = run.first;
    return features;
}

Pixel6Array uniformImage(int rows, int columns, const Pixel6 &value)
{
    Pixel6Array features(rows, columns);
    features = value;
    return features;
}

IntArray labelsFor(const Pixel6Array &features, int fill = -7)
{
    // Takes the features' shape and base, so label indices match feature indices. The -7 fill
    // shows any cell partition leaves unwritten.
    IntArray labels(features.shape());
    labels.reindexSelf(features.base());
    labels = fill;
    return labels;
}

Classification &classified(Classification &classes, const Pixel6Array &features)
{
    // reset comes before classify, as the order of calls needs; the object is returned so
    // snapshotOf or partition can follow.
    classes.reset(features);
    classes.classify(ProgressScope());
    return classes;
}

std::set<int> distinct(const IntArray &labels)
{
    return std::set<int>(labels.begin(), labels.end());
}

/// Labels renumbered by first appearance in raster order: equal exactly when two label images
/// make the same partition.
std::vector<int> canonical(const IntArray &labels)
{
    // emplace keeps the number of a label already seen; a new label gets the current map size. For
    // example, 5, 5, 2, 5, 9 become 0, 0, 1, 0, 2.
    std::map<int, int> renumbered;
    std::vector<int> result;
    for (auto it = labels.begin(); it != labels.end(); ++it)
        result.push_back(renumbered.emplace(*it, int(renumbered.size())).first->second);
    return result;
}

/// Partitions and counts of every level, for comparing whole classifications.
struct Snapshot
{
    std::vector<int> counts;
    std::vector<std::vector<int>> labels;
};

Snapshot snapshotOf(const Classification &classes)
{
    Snapshot snapshot;
    for (int level = 0; level < kLevels; ++level) {
        // A fresh label image for each level, so no level sees another's labels.
        IntArray labels = labelsFor(classes.features());
        snapshot.counts.push_back(classes.partition(level, labels, ProgressScope()));
        snapshot.labels.emplace_back(labels.begin(), labels.end());
    }
    return snapshot;
}

unsigned long long totalCount(const classification::LevelMap &map)
{
    unsigned long long total = 0;
    // The counts of all cells; at any level this must equal the pixel count.
    for (const auto &cell : map)
        total += cell.count;
    return total;
}

const Pixel6Array &photoFeatures()
{
    // A function-local static, so the photograph's features are computed once and shared by every
    // test that uses them.
    static const Pixel6Array features = FeaturePass::run(
        testimages::loadWorkingImage("coffee-600x400.png"), {2, 7, 1.0f / 6.0f}, ProgressScope());
    return features;
}

} // namespace

TEST(GlobalClassification, UniformImageHasOneClassAtEveryLevel)
{
    // 5 by 9 gives 45 pixels, all in one cell at each level, with label 0.
    const Pixel6Array features = uniformImage(5, 9, pixelOf({200, 13, 77, 0, 255, 128}));
    Classification classes;
    classified(classes, features);
    for (int level = 0; level < kLevels; ++level) {
        EXPECT_EQ(classes.levelMap(level).size(), 1) << "level " << level;
        EXPECT_EQ(classes.levelMap(level)[0].count, 45u) << "level " << level;
        IntArray labels = labelsFor(features);
        EXPECT_EQ(classes.partition(level, labels, ProgressScope()), 1) << "level " << level;
        EXPECT_EQ(distinct(labels), std::set<int> {0}) << "level " << level;
    }
}

TEST(GlobalClassification, ValuesDifferingInTheLowestBitShareACellFromLevelOne)
{
    // The values differ only in the lowest bit of some components, so level 0 has three cells.
    // From level 1 up they merge into one cell of 3 + 4 + 5 = 12 pixels.
    const Pixel6Array features = rowOf({{pixelOf({10, 20, 30, 40, 50, 60}), 3},
                                        {pixelOf({11, 20, 30, 40, 50, 61}), 4},
                                        {pixelOf({10, 21, 31, 40, 51, 60}), 5}});
    Classification classes;
    classified(classes, features);
    EXPECT_EQ(classes.levelMap(0).size(), 3);
    for (int level = 1; level < kLevels; ++level) {
        ASSERT_EQ(classes.levelMap(level).size(), 1) << "level " << level;
        EXPECT_EQ(classes.levelMap(level)[0].count, 12u);
    }
}

TEST(GlobalClassification, CoarserLevelsKeepEveryPixelAndNeverGainCells)
{
    Classification classes;
    classified(classes, photoFeatures());
    const auto pixels = static_cast<unsigned long long>(photoFeatures().numElements());
    for (int level = 0; level < kLevels; ++level) {
        // No level may lose or duplicate a pixel.
        EXPECT_EQ(totalCount(classes.levelMap(level)), pixels) << "level " << level;
        if (level > 0) {
            // A coarser level may only merge cells, so its map never grows.
            EXPECT_LE(classes.levelMap(level).size(), classes.levelMap(level - 1).size());
        }
    }
}

struct PairCase
{
    const char *name;
    unsigned first;
    unsigned second;
    int classes;
};
GLIM_CASE_NAME(PairCase, name);

class TwoAdjacentCells : public ::testing::TestWithParam<PairCase>
{
};

// A cell joins a hill only when it holds at most half the pixels of the cell the hill reaches it
// through (half rounded down).
TEST_P(TwoAdjacentCells, JoinWhenTheSmallerHoldsAtMostHalf)
{
    const PairCase &p = GetParam();
    // Two cells that differ by one in the first component, laid side by side in a single row.
    const Pixel6Array features = rowOf({{pixelOf({100, 50, 50, 50, 50, 50}), int(p.first)},
                                        {pixelOf({101, 50, 50, 50, 50, 50}), int(p.second)}});
    Classification classes;
    classified(classes, features);
    IntArray labels = labelsFor(features);
    EXPECT_EQ(classes.partition(0, labels, ProgressScope()), p.classes);
    EXPECT_EQ(int(distinct(labels).size()), p.classes);
}

// The smaller count joins when it is at most half the larger, rounded down. 50 is at most 100 / 2
// = 50, so one class; 51 is above 50, so two. 1 is at most 3 / 2 = 1, so one class, but 2 is above
// it. 7 beside 7 keeps two classes, since 7 is above 3.
INSTANTIATE_TEST_SUITE_P(Counts, TwoAdjacentCells,
                         ::testing::Values(PairCase {"100 beside 50: one class", 100, 50, 1},
                                           PairCase {"100 beside 51: two classes", 100, 51, 2},
                                           PairCase {"50 beside 100: one class", 50, 100, 1},
                                           PairCase {"51 beside 100: two classes", 51, 100, 2},
                                           PairCase {"3 beside 1: one class", 3, 1, 1},
                                           PairCase {"3 beside 2: two classes", 3, 2, 2},
                                           PairCase {"2 beside 1: one class", 2, 1, 1},
                                           PairCase {"7 beside 7: two classes", 7, 7, 2}));

TEST(GlobalClassification, SecondClassifyReturnsAtOnce)
{
    const Pixel6Array features
        = rowOf({{pixelOf({1, 2, 3, 4, 5, 6}), 10}, {pixelOf({9, 2, 3, 4, 5, 6}), 10}});
    Classification classes;
    classified(classes, features);
    const Snapshot first = snapshotOf(classes);

    // A second classify with nothing changed must report nothing and change no labels.
    RecordingSink sink;
    classes.classify(ProgressScope(&sink, 0.0f, 1.0f));
    EXPECT_TRUE(sink.fractions.empty());
    const Snapshot second = snapshotOf(classes);
    EXPECT_EQ(second.counts, first.counts);
    EXPECT_EQ(second.labels, first.labels);
    // The label counter still equals the first classify's count, so no new labels were made.
    for (int level = 0; level < kLevels; ++level)
        EXPECT_EQ(classes.labelTable(level).next, first.counts[std::size_t(level)]);
}

TEST(GlobalClassification, LabelsKeepCountingAcrossClassifications)
{
    Classification classes;
    // The first image uses label 0 at every level. The counter keeps going, so the second image
    // gets labels 1 and 2 and partition returns 3.
    classified(classes, uniformImage(3, 3, pixelOf({5, 5, 5, 5, 5, 5})));
    const Pixel6Array second
        = rowOf({{pixelOf({10, 10, 10, 10, 10, 10}), 4}, {pixelOf({200, 10, 10, 10, 10, 10}), 4}});
    classified(classes, second);
    for (int level = 0; level < kLevels; ++level) {
        IntArray labels = labelsFor(second);
        EXPECT_EQ(classes.partition(level, labels, ProgressScope()), 3) << "level " << level;
        EXPECT_EQ(distinct(labels), (std::set<int> {1, 2})) << "level " << level;
    }
}

TEST(GlobalClassification, ResetUnsetsEveryCountAndEmptiesTheHistograms)
{
    Classification classes;
    EXPECT_FALSE(classes.isClassified());
    classified(classes, uniformImage(2, 2, pixelOf({1, 1, 1, 1, 1, 1})));
    EXPECT_TRUE(classes.isClassified());
    // The second reset replaces a classified image, so every count must go back to kUnset and
    // every map must empty.
    classes.reset(uniformImage(2, 2, pixelOf({2, 2, 2, 2, 2, 2})));
    EXPECT_FALSE(classes.isClassified());
    for (int level = 0; level < kLevels; ++level) {
        EXPECT_EQ(classes.partitionCount(level), Classification::kUnset);
        EXPECT_TRUE(classes.levelMap(level).empty());
    }
}

TEST(GlobalClassification, PartitionBeforeClassifyGivesNoClass)
{
    const Pixel6Array features = uniformImage(2, 3, pixelOf({1, 2, 3, 4, 5, 6}));
    Classification classes;
    classes.reset(features);
    IntArray labels = labelsFor(features);
    // No classify has run, so the count is kUnset and every cell gets kNoClass.
    EXPECT_EQ(classes.partition(2, labels, ProgressScope()), Classification::kUnset);
    EXPECT_EQ(distinct(labels), std::set<int> {Classification::kNoClass});
}

TEST(GlobalClassification, PartitionWritesOnlyTheFeatureDomainAndKeepsIndices)
{
    Pixel6Array features = uniformImage(3, 4, pixelOf({9, 9, 9, 9, 9, 9}));
    // The features cover rows 5 to 7 and columns -2 to 1.
    features.reindexSelf(Index2(5, -2));
    Classification classes;
    classified(classes, features);

    // Labels over the domain grown by two pixels, as the level labels are stored.
    IntArray store(7, 8);
    // Rows 3 to 9 and columns -4 to 3, two wider on every side. Only cells inside the features'
    // indices get label 0; the border keeps 42.
    store.reindexSelf(Index2(3, -4));
    store = 42;
    EXPECT_EQ(classes.partition(0, store, ProgressScope()), 1);
    for (int r = 3; r <= 9; ++r)
        for (int c = -4; c <= 3; ++c) {
            const bool inside = r >= 5 && r <= 7 && c >= -2 && c <= 1;
            EXPECT_EQ(store(r, c), inside ? 0 : 42) << r << "," << c;
        }
}

TEST(GlobalClassification, LabelImageNotCoveringTheFeaturesIsRefusedUntouched)
{
    const Pixel6Array features = uniformImage(4, 4, pixelOf({3, 3, 3, 3, 3, 3}));
    Classification classes;
    classified(classes, features);
    // Too narrow by one column, so it must throw and leave every cell at 42.
    IntArray small(4, 3);
    small = 42;
    EXPECT_THROW(classes.partition(0, small, ProgressScope()), std::invalid_argument);
    EXPECT_EQ(distinct(small), std::set<int> {42});
    IntArray shifted(4, 4);
    // Same shape but based at row 1, so row 0 of the features is not covered.
    shifted.reindexSelf(Index2(1, 0));
    shifted = 42;
    EXPECT_THROW(classes.partition(0, shifted, ProgressScope()), std::invalid_argument);
    EXPECT_EQ(distinct(shifted), std::set<int> {42});
}

TEST(GlobalClassification, LevelsOutsideTheSevenAreRefused)
{
    const Pixel6Array features = uniformImage(2, 2, pixelOf({3, 3, 3, 3, 3, 3}));
    Classification classes;
    classified(classes, features);
    IntArray labels = labelsFor(features);
    // Both partition and partitionCount must refuse each level before writing any label, so the -7
    // fill stays.
    for (int level : {-1, 7, 1000}) {
        EXPECT_THROW(classes.partition(level, labels, ProgressScope()), std::out_of_range);
        EXPECT_THROW(classes.partitionCount(level), std::out_of_range);
    }
    EXPECT_EQ(distinct(labels), std::set<int> {-7});
}

TEST(GlobalClassification, EmptyFeatureImageClassifiesToNoLabels)
{
    Classification classes;
    // Classifying an empty image still counts as classified; every level then has a count of 0.
    classified(classes, Pixel6Array());
    EXPECT_TRUE(classes.isClassified());
    IntArray labels;
    for (int level = 0; level < kLevels; ++level)
        EXPECT_EQ(classes.partition(level, labels, ProgressScope()), 0);
}

// Seven levels on a photograph: every label lies below its level's count, the top level
// included, and the result is the same byte for byte whatever the number of workers.
TEST(GlobalClassification, PhotographGivesTheSameClassesForOneAndEightThreads)
{
    Snapshot byThreads[2];
    const int threads[2] = {1, 8};
    for (int t = 0; t < 2; ++t) {
        // Each thread count gets its own override and its own classification, so nothing is shared
        // between the two runs.
        ThreadOverride override(threads[t]);
        Classification classes;
        classified(classes, photoFeatures());
        byThreads[t] = snapshotOf(classes);
    }
    EXPECT_EQ(byThreads[0].counts, byThreads[1].counts);
    for (int level = 0; level < kLevels; ++level) {
        const std::vector<int> &one = byThreads[0].labels[std::size_t(level)];
        const std::vector<int> &eight = byThreads[1].labels[std::size_t(level)];
        ASSERT_EQ(one.size(), eight.size());
        // The labels must match byte for byte, and so must their numbering, not just the
        // partition.
        EXPECT_EQ(0, std::memcmp(one.data(), eight.data(), one.size() * sizeof(int)))
            << "level " << level;
        const int count = byThreads[0].counts[std::size_t(level)];
        EXPECT_GT(count, 0);
        for (int label : one) {
            ASSERT_GE(label, 0) << "level " << level;
            // Labels are counted from 0 with no gaps above the count, at every level.
            ASSERT_LT(label, count) << "level " << level;
        }
    }
}

TEST(GlobalClassification, HistogramProgressFillsTheFirstFifthAndTheFloodsStaySilent)
{
    const Pixel6Array features
        = rowOf({{pixelOf({1, 2, 3, 4, 5, 6}), 5}, {pixelOf({60, 2, 3, 4, 5, 6}), 5}});
    Classification classes;
    classes.reset(features);
    RecordingSink sink;
    // The scope spans 0.5 to 1.0, so the histogram's first fifth is 0.5 to 0.5 + 0.2 × 0.5 = 0.6.
    classes.classify(ProgressScope(&sink, 0.5f, 1.0f));
    ASSERT_FALSE(sink.fractions.empty());
    EXPECT_FLOAT_EQ(sink.fractions.front(), 0.5f);
    EXPECT_FLOAT_EQ(sink.fractions.back(), 0.6f);
    for (std::size_t i = 1; i < sink.fractions.size(); ++i)
        EXPECT_LE(sink.fractions[i - 1], sink.fractions[i]);
    // Level 0 reports its first row; levels 1 to 6 their first cell and their end.
    EXPECT_EQ(sink.fractions.size(), 1u + 2u * 6u);
}

TEST(GlobalClassification, PartitionReportsEvery1024thRow)
{
    // 2100 rows of one pixel, so partition reports at rows 0, 1024 and 2048, each as row / 2100.
    const Pixel6Array features = uniformImage(2100, 1, pixelOf({0, 0, 0, 0, 0, 0}));
    Classification classes;
    classified(classes, features);
    IntArray labels = labelsFor(features);
    RecordingSink sink;
    classes.partition(3, labels, ProgressScope(&sink, 0.0f, 1.0f));
    ASSERT_EQ(sink.fractions.size(), 3u);
    EXPECT_FLOAT_EQ(sink.fractions[0], 0.0f);
    EXPECT_FLOAT_EQ(sink.fractions[1], 1024.0f / 2100.0f);
    EXPECT_FLOAT_EQ(sink.fractions[2], 2048.0f / 2100.0f);
}

// A cancelled histogram leaves the counts unset; classifying again counts every pixel once.
TEST(GlobalClassification, ClassifyAfterACancelStartsAfresh)
{
    const Pixel6Array &features = photoFeatures();
    Classification fresh;
    classified(fresh, features);

    // Cancels at the first report and at the fifth, both during the histogram.
    for (int cancelAt : {1, 5}) {
        Classification classes;
        classes.reset(features);
        RecordingSink sink(cancelAt);
        EXPECT_THROW(classes.classify(ProgressScope(&sink, 0.0f, 1.0f)), NyExCancel);
        EXPECT_FALSE(classes.isClassified());
        classes.classify(ProgressScope());
        for (int level = 0; level < kLevels; ++level) {
            EXPECT_EQ(classes.levelMap(level).size(), fresh.levelMap(level).size());
            EXPECT_EQ(totalCount(classes.levelMap(level)),
                      static_cast<unsigned long long>(features.numElements()));
        }
        const Snapshot again = snapshotOf(classes);
        const Snapshot expected = snapshotOf(fresh);
        EXPECT_EQ(again.counts, expected.counts) << "cancel at " << cancelAt;
        // The labels match the fresh run exactly, so the cancelled run used up no labels.
        EXPECT_EQ(again.labels, expected.labels) << "cancel at " << cancelAt;
    }
}

// One worker floods the levels from the coarsest down: when the third flood fails, levels 6 and
// 5 are done and the rest stay unset. The pool turns the failure into its message, and the next
// classify rebuilds every level.
TEST(GlobalClassification, OneWorkerFloodsFromTheCoarsestLevelDown)
{
    // One worker, so the floods run one after another in a fixed order.
    ThreadOverride override(1);
    const Pixel6Array &features = photoFeatures();
    Classification classes;
    classes.reset(features);
    {
        // The guard is scoped to this block, so the retry below allocates normally.
        FaultGuard guard(2);
        try {
            classes.classify(ProgressScope());
            FAIL() << "the third flood should fail";
        } catch (const char *message) {
            EXPECT_STREQ(message, classification::WorkerPool::failureMessage);
        }
    }
    for (int level = 0; level < kLevels; ++level) {
        // Levels 6 and 5 were flooded before the failure; levels 0 to 4 stay unset.
        const bool flooded = level >= 5;
        EXPECT_EQ(classes.partitionCount(level) != Classification::kUnset, flooded)
            << "level " << level;
    }
    const int madeAt6 = classes.labelTable(6).next;

    classes.classify(ProgressScope());
    ASSERT_TRUE(classes.isClassified());
    Classification fresh;
    classified(fresh, features);
    for (int level = 0; level < kLevels; ++level) {
        IntArray labels = labelsFor(features);
        IntArray expected = labelsFor(features);
        const int count = classes.partition(level, labels, ProgressScope());
        const int expectedCount = fresh.partition(level, expected, ProgressScope());
        // Compared after renumbering, since the retry's labels at levels 5 and 6 start above zero.
        EXPECT_EQ(canonical(labels), canonical(expected)) << "level " << level;
        // The failed run's labels at levels 6 and 5 stay used: the numbering continues.
        const int offset = level >= 5 ? fresh.partitionCount(level) : 0;
        EXPECT_EQ(count, expectedCount + offset) << "level " << level;
    }
    // Level 6's counter goes on from where the failed run left it, adding one fresh run's count.
    EXPECT_EQ(classes.labelTable(6).next, madeAt6 + fresh.partitionCount(6));
}
