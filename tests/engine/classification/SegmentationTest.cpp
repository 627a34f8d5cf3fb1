/*
 * These tests drive a Segmentation through setInput, parameters() and update, and read back its
 * per-stage run counters and its cached parameter records. A first update runs every stage once. A
 * repeated update with unchanged parameters runs nothing and returns false. A parameter change
 * reruns only the stages that depend on it. Progress sinks that record fractions and throw on a
 * chosen report cover reporting, cancelling and worker failure. After a cancel, a failure,
 * unusable parameters or a released input, the affected records go back to default Parameters, so
 * the next update counts as a change.
 */
#include "engine/classification/Segmentation.h"
#include "engine/interface/NyExCancel.h"
#include "engine/interface/XuUI.h"

#include "engine/TestImages.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using Seg = classification::Segmentation<6, 0>;
using Stage = Seg::Stage;
using tessel::utility::ProgressScope;

namespace {

// Every test below that compares a cached record after a successful update expects exactly these
// values, so editing a field here changes what those comparisons require.
Seg::Parameters analysisParameters()
{
    Seg::Parameters p;
    p.colourBits = 4;
    p.featureTol = 1.05f;
    p.imageTol = 2.03f;
    p.focus = 0.0f;
    p.reserved7 = 0.0f;
    p.interpolation = 0;
    p.resolution = 3;
    p.overlap = 1;
    p.histogramMode = 4;
    p.inFocusEdgeWidth = 2;
    p.blendMode = 2;
    return p;
}

// Snapshots every stage's run counter, indexed by stage number. The difference between two
// snapshots shows which stages ran in between.
std::array<int, Seg::kStageCount> runCounts(const Seg &segmentation)
{
    std::array<int, Seg::kStageCount> counts {};
    for (int s = 0; s < Seg::kStageCount; ++s)
        counts[std::size_t(s)] = segmentation.stageRunCount(Stage(s));
    return counts;
}

/// Records every fraction; throws `exception` at report number `throwAt` (1-based).
class ScriptedSink : public tessel::utility::XuUI
{
public:
    // With the default throwAt of 0 the sink never throws, because the size is at least 1 once a
    // fraction is pushed. The default action throws NyExCancel.
    explicit ScriptedSink(
        int throwAt = 0, std::function<void()> exception = [] { throw NyExCancel(); })
        : throwAt_(throwAt), exception_(std::move(exception))
    {
    }

    void report(float fraction, const std::string &) override
    {
        // The push comes before the comparison, so throwAt counts the current report from 1 and
        // the report that triggers the throw is still recorded.
        fractions.push_back(fraction);
        if (int(fractions.size()) == throwAt_)
            exception_();
    }

    std::vector<float> fractions;

private:
    int throwAt_;
    std::function<void()> exception_;
};

class SegmentationFixture : public ::testing::Test
{
protected:
    // Each fixture test starts from a 31 x 44 feature image made with seed 7 and from
    // analysisParameters, with no update run yet.
    void SetUp() override
    {
        segmentation.setInput(testimages::randomFeatures(31, 44, 7u));
        segmentation.parameters() = analysisParameters();
    }

    Seg segmentation;
};

} // namespace

// Unset numeric parameters default to -1, and every cached record starts equal to those defaults.
// Any usable parameters therefore differ from every record on the first update.
TEST(Segmentation, ConstructionState)
{
    const Seg segmentation;
    const Seg::Parameters defaults;
    EXPECT_EQ(defaults.colourBits, -1);
    EXPECT_EQ(defaults.featureTol, -1.0f);
    EXPECT_EQ(defaults.interpolation, -1);
    EXPECT_EQ(defaults.blendMode, 0);
    EXPECT_EQ(defaults.fgSampling, 1);
    EXPECT_EQ(defaults.bgSampling, 1);
    for (int record = 0; record < Seg::kCachedRecords; ++record)
        EXPECT_EQ(segmentation.cachedParameters(record), defaults);
    EXPECT_EQ(segmentation.parameters(), defaults);
    for (unsigned char flag : segmentation.levelFlags())
        EXPECT_EQ(flag, 1);
    EXPECT_EQ(segmentation.labelCount(), -1);
    EXPECT_EQ(segmentation.cellHistograms().numElements(), 0);
    EXPECT_EQ(segmentation.nullHistogram().min, 0);
    EXPECT_EQ(segmentation.nullHistogram().max, 0);
    EXPECT_EQ(segmentation.nullHistogram().bins.extent(0), 1);
    EXPECT_EQ(segmentation.nullHistogram().bins(0), 0);
    for (int s = 0; s < Seg::kStageCount; ++s)
        EXPECT_EQ(segmentation.stageRunCount(Stage(s)), 0);
}

// Changing only a sampling field, or only a reserved field, makes two parameter sets unequal, so
// equality compares those fields too.
TEST(Segmentation, ParametersCompareEveryField)
{
    Seg::Parameters a;
    Seg::Parameters b;
    EXPECT_EQ(a, b);
    b.bgSampling = 0;
    EXPECT_NE(a, b);
    b = a;
    b.reserved3 = 0.5f;
    EXPECT_NE(a, b);
}

// After reindexing, the 5 x 6 image starts at (2, 3) and covers rows 2..6 and columns 3..8. A
// write through the caller's array shows up through featureImage, and releasing the input empties
// the image but keeps the domain.
TEST_F(SegmentationFixture, SetInputSharesTheImageAndKeepsItsDomain)
{
    tessel::utility::Pixel6Array features = testimages::randomFeatures(5, 6, 1u);
    features.reindexSelf(tessel::utility::Index2(2, 3));
    segmentation.setInput(features);
    EXPECT_EQ(segmentation.domain().lbound(0), 2);
    EXPECT_EQ(segmentation.domain().ubound(1), 8);
    features(2, 3)(0) = 99;
    EXPECT_EQ(segmentation.featureImage()(2, 3)(0), 99);
    segmentation.releaseInput();
    EXPECT_EQ(segmentation.featureImage().numElements(), 0);
    EXPECT_EQ(segmentation.domain().ubound(1), 8);
}

TEST_F(SegmentationFixture, FirstUpdateRunsEveryStageAndCachesItsParameters)
{
    EXPECT_TRUE(segmentation.update(ProgressScope()));
    for (int count : runCounts(segmentation))
        EXPECT_EQ(count, 1);
    for (int record = 0; record < Seg::kCachedRecords; ++record)
        EXPECT_EQ(segmentation.cachedParameters(record), analysisParameters());
}

// The data pointer comparison shows that the second update reused the existing histogram storage.
TEST_F(SegmentationFixture, UnchangedParametersRecomputeNothing)
{
    segmentation.update(ProgressScope());
    const auto before = runCounts(segmentation);
    const Seg::CellHistogramArray histograms = segmentation.cellHistograms();
    EXPECT_FALSE(segmentation.update(ProgressScope()));
    EXPECT_EQ(runCounts(segmentation), before);
    // The cell histograms were neither reallocated nor rewritten.
    EXPECT_EQ(segmentation.cellHistograms().data(), histograms.data());
    EXPECT_EQ(segmentation.cachedParameters(Seg::kUpdateRecord), analysisParameters());
}

// The parameters are unchanged, but a new image made with seed 8 still makes every stage run a
// second time.
TEST_F(SegmentationFixture, NewInputRecomputesEveryStage)
{
    segmentation.update(ProgressScope());
    segmentation.setInput(testimages::randomFeatures(31, 44, 8u));
    EXPECT_TRUE(segmentation.update(ProgressScope()));
    for (int count : runCounts(segmentation))
        EXPECT_EQ(count, 2);
}

namespace {

// One table row: name becomes the test name, change edits a single parameter, and recomputed lists
// the stages whose counters must rise by one.
struct ChangeCase
{
    const char *name;
    std::function<void(Seg::Parameters &)> change;
    std::vector<Stage> recomputed;
};

GLIM_CASE_NAME(ChangeCase, name);

// Changing colourBits, interpolation, resolution or overlap reruns the histogram stage and every
// stage listed after it. featureTol reruns from hills on, inFocusEdgeWidth from edge width on, and
// imageTol only labels. focus, blendMode and histogramMode rerun nothing, so update returns false
// for them.
const std::vector<Stage> kAfterHistograms
    = {Stage::Histograms, Stage::Hills, Stage::Gradient, Stage::EdgeWidth, Stage::Labels};

const ChangeCase kChangeCases[] = {
    {"colourBits", [](Seg::Parameters &p) { p.colourBits = 3; }, kAfterHistograms},
    {"interpolation", [](Seg::Parameters &p) { p.interpolation = 2; }, kAfterHistograms},
    {"resolution", [](Seg::Parameters &p) { p.resolution = 4; }, kAfterHistograms},
    {"overlap", [](Seg::Parameters &p) { p.overlap = 2; }, kAfterHistograms},
    {"featureTol",
     [](Seg::Parameters &p) { p.featureTol = 1.2f; },
     {Stage::Hills, Stage::Gradient, Stage::EdgeWidth, Stage::Labels}},
    {"imageTol", [](Seg::Parameters &p) { p.imageTol = 1.5f; }, {Stage::Labels}},
    {"inFocusEdgeWidth",
     [](Seg::Parameters &p) { p.inFocusEdgeWidth = 5; },
     {Stage::EdgeWidth, Stage::Labels}},
    {"focus", [](Seg::Parameters &p) { p.focus = 2.0f; }, {}},
    {"blendMode", [](Seg::Parameters &p) { p.blendMode = 0; }, {}},
    {"histogramMode", [](Seg::Parameters &p) { p.histogramMode = 1; }, {}},
};

} // namespace

class SegmentationChange : public SegmentationFixture,
                           public ::testing::WithParamInterface<ChangeCase>
{
};

TEST_P(SegmentationChange, RecomputesExactlyTheDependentStages)
{
    segmentation.update(ProgressScope());
    const auto before = runCounts(segmentation);
    GetParam().change(segmentation.parameters());
    const bool changed = segmentation.update(ProgressScope());
    const auto after = runCounts(segmentation);
    for (int s = 0; s < Seg::kStageCount; ++s) {
        const bool expected
            = std::find(GetParam().recomputed.begin(), GetParam().recomputed.end(), Stage(s))
            != GetParam().recomputed.end();
        // A stage counts as expected when it appears in the row's recomputed list. Its counter
        // must then rise by exactly one, and every other counter must stay put.
        EXPECT_EQ(after[std::size_t(s)] - before[std::size_t(s)], expected ? 1 : 0)
            << "stage " << s;
    }
    EXPECT_EQ(changed, !GetParam().recomputed.empty());
    // And a further update with the same parameters does nothing.
    EXPECT_FALSE(segmentation.update(ProgressScope()));
    EXPECT_EQ(runCounts(segmentation), after);
}

INSTANTIATE_TEST_SUITE_P(EachParameter, SegmentationChange, ::testing::ValuesIn(kChangeCases),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

/// The first `count` reports, which must all belong to the histogram stage: the next report, if
/// any, comes from a later stage and so lies above the histogram stage's end.
std::vector<float> firstReports(const std::vector<float> &fractions, std::size_t count, float end)
{
    EXPECT_GE(fractions.size(), count);
    if (fractions.size() > count) {
        EXPECT_GT(fractions[count], end);
    }
    // The copy is limited to the available fractions, so it stays in range even when the size
    // expectation above fails.
    return std::vector<float>(
        fractions.begin(), fractions.begin() + std::ptrdiff_t(std::min(count, fractions.size())));
}

} // namespace

TEST_F(SegmentationFixture, HistogramStageReportsAsItHandsOutChannels)
{
    ScriptedSink all;
    segmentation.update(ProgressScope(&all, 0.0f, 1.0f));
    // Channels 5 .. 0 are handed out at 1/6 .. 6/6 of the stage's first seventh, and the final
    // "nothing left" reports 1 again.
    ScriptedSink sink;
    // With the full range 0..1, the first seven reports are (i + 1) / 6 of 1/7. The third report,
    // for example, is 3/6 * 1/7, about 0.0714, and the seventh equals 1/7.
    sink.fractions = firstReports(all.fractions, 7u, float(1.0 / 7.0));
    ASSERT_EQ(sink.fractions.size(), 7u);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(sink.fractions[std::size_t(i)], float(i + 1) / 6.0f * float(1.0 / 7.0));
    EXPECT_FLOAT_EQ(sink.fractions[6], float(1.0 / 7.0));

    // The stage starts at the scope's present position.
    ScriptedSink second;
    segmentation.resetLevelStates();
    ProgressScope partway(&second, 0.5f, 1.0f);
    // The scope spans 0.5..1, so reporting 0.5 moves it to 0.75, the value of start. This manual
    // report is also the first fraction the sink records, which is why eight reports are taken.
    partway.report(0.5f);
    segmentation.update(partway);
    const float start = 0.75f;
    // 6/7 * 0.5 + 1/7 * 1 gives about 0.5714. The first channel report then weights start by 5/6
    // and this end value by 1/6, about 0.720.
    const float end = float(6.0 / 7.0) * 0.5f + float(1.0 / 7.0) * 1.0f;
    second.fractions = firstReports(second.fractions, 8u, end);
    ASSERT_EQ(second.fractions.size(), 8u);
    EXPECT_FLOAT_EQ(second.fractions[1], (1.0f - 1.0f / 6.0f) * start + (1.0f / 6.0f) * end);
}

class SegmentationCancel : public SegmentationFixture, public ::testing::WithParamInterface<int>
{
};

// colourBits is changed so that the histogram stage runs again. The sink cancels at the
// parameter's report number, and afterwards every record must equal default Parameters.
TEST_P(SegmentationCancel, CancelInTheHistogramStageLeavesEveryRecordStale)
{
    segmentation.update(ProgressScope());
    segmentation.parameters().colourBits = 5;
    ScriptedSink sink(GetParam());
    EXPECT_THROW(segmentation.update(ProgressScope(&sink, 0.0f, 1.0f)), NyExCancel);
    for (int record = 0; record < Seg::kCachedRecords; ++record)
        EXPECT_EQ(segmentation.cachedParameters(record), Seg::Parameters());

    // The next update recomputes every stage and gives the histograms of an uncancelled run.
    const auto before = runCounts(segmentation);
    EXPECT_TRUE(segmentation.update(ProgressScope()));
    for (int s = 0; s < Seg::kStageCount; ++s)
        EXPECT_EQ(runCounts(segmentation)[std::size_t(s)], before[std::size_t(s)] + 1);

    // A fresh segmentation with the same image and parameters gives reference histograms, compared
    // bin by bin over every cell and all six channels. This check means a cancelled run leaves no
    // partial counts in the rerun's output.
    Seg fresh;
    fresh.setInput(segmentation.featureImage());
    fresh.parameters() = segmentation.parameters();
    fresh.update(ProgressScope());
    for (int gi = 0; gi <= fresh.cellHistograms().ubound(0); ++gi)
        for (int gj = 0; gj <= fresh.cellHistograms().ubound(1); ++gj)
            for (int k = 0; k < 6; ++k)
                ASSERT_TRUE(blitz::all(segmentation.cellHistograms()(gi, gj)(k).bins
                                       == fresh.cellHistograms()(gi, gj)(k).bins));
}

// The first report comes before any channel, later ones between channels, the last after all.
INSTANTIATE_TEST_SUITE_P(AtEachReport, SegmentationCancel, ::testing::Values(1, 2, 4, 7));

// Changing overlap reruns the histogram stage, and the sink throws a std::runtime_error at its
// third report. The update instead throws a const char * message, and records 0 and kUpdateRecord
// return to default Parameters.
TEST_F(SegmentationFixture, AWorkerFailureBecomesTheFailureMessageAndLeavesRecordsStale)
{
    segmentation.update(ProgressScope());
    segmentation.parameters().overlap = 0;
    ScriptedSink sink(3, [] { throw std::runtime_error("sink broke"); });
    try {
        segmentation.update(ProgressScope(&sink, 0.0f, 1.0f));
        FAIL() << "no exception";
    } catch (const char *message) {
        EXPECT_STREQ(message, "Unhandled exception in worker thread.");
    }
    EXPECT_EQ(segmentation.cachedParameters(0), Seg::Parameters());
    EXPECT_EQ(segmentation.cachedParameters(Seg::kUpdateRecord), Seg::Parameters());
}

TEST_F(SegmentationFixture, UnusableParametersAreAClearErrorAndLeaveRecordsStale)
{
    const std::function<void(Seg::Parameters &)> breakers[] = {
        [](Seg::Parameters &p) { p.colourBits = -1; },
        [](Seg::Parameters &p) { p.interpolation = 4; },
        [](Seg::Parameters &p) { p.resolution = 0; },
        [](Seg::Parameters &p) { p.overlap = -2; },
    };
    // Each breaker first gets a good update, so the records hold valid parameters before one field
    // is made unusable. The refused update must reset record 3.
    for (const auto &breakIt : breakers) {
        segmentation.parameters() = analysisParameters();
        segmentation.update(ProgressScope());
        breakIt(segmentation.parameters());
        EXPECT_THROW(segmentation.update(ProgressScope()), std::invalid_argument);
        EXPECT_EQ(segmentation.cachedParameters(3), Seg::Parameters());
    }
    // A segmentation that never received parameters refuses to run.
    Seg untouched;
    untouched.setInput(testimages::randomFeatures(4, 4, 1u));
    EXPECT_THROW(untouched.update(ProgressScope()), std::invalid_argument);
}

TEST_F(SegmentationFixture, UpdateAfterReleasingTheInputIsRefused)
{
    segmentation.update(ProgressScope());
    segmentation.releaseInput();
    // Updating without input is a std::logic_error and resets record 0. Supplying a new image
    // makes the next update run and return true.
    EXPECT_THROW(segmentation.update(ProgressScope()), std::logic_error);
    EXPECT_EQ(segmentation.cachedParameters(0), Seg::Parameters());
    segmentation.setInput(testimages::randomFeatures(31, 44, 7u));
    EXPECT_TRUE(segmentation.update(ProgressScope()));
}
