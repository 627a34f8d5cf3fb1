// The analysis driver on a small hand-made image: which stages a re-analysis runs after one
// tuning variable changed, and what region evaluation and the majority vote leave in the labels.

#include "engine/classification/RegionEvaluation.h"
#include "engine/interface/NyEngine.h"
#include "engine/interface/NyInSession.h"
#include "engine/interface/SessionState.h"
#include "engine/interface/Variables.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Stage = classification::Segmentation<6, 0>::Stage;
using V = nymask::Variables;

constexpr int width = 96;
constexpr int height = 64;

/// Six blocks of distinct colours with a little deterministic noise, opaque, engine byte order.
std::vector<std::uint8_t> blocks()
{
    const int colours[6][3] = {{40, 60, 200},   {200, 60, 40}, {60, 200, 40},
                               {220, 220, 220}, {30, 30, 30},  {150, 100, 180}};
    std::vector<std::uint8_t> pixels;
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int *c = colours[(y / 32) * 3 + x / 32];
            for (int channel = 0; channel < 3; ++channel) {
                noise = noise * 1103515245u + 12345u;
                const int value = c[channel] + int((noise >> 16) % 25) - 12;
                pixels.push_back(std::uint8_t(std::clamp(value, 0, 255)));
            }
            pixels.push_back(255);
        }
    return pixels;
}

struct Analysed
{
    std::vector<std::uint8_t> pixels = blocks();
    NyLibrary *library = NyInit();
    NySession *session = nullptr;

    explicit Analysed(float tolerance = -1.0f)
    {
        session = NyBeginSession(library,
                                 NyImage {width, height, 4 * width, NyFormatRgba8, pixels.data()});
        if (tolerance >= 0.0f) {
            NyAnalysisParameters p {tolerance, session->inFocusEdgeWidth, session->edgeContrast,
                                    session->textureFilter};
            EXPECT_EQ(NySetAnalysisParameters(session, p), NyOk);
        }
        EXPECT_EQ(NyAnalyseImage(session, nullptr), NyOk);
    }
    ~Analysed() { NyFinish(library); }

    NyInSession &in() { return *NyInSession::fromHandle(session); }
    classification::SessionState &state() { return *in().state; }
    std::vector<int> stageRuns()
    {
        const auto &s = state().segmentation;
        return {s.stageRunCount(Stage::Histograms), s.stageRunCount(Stage::Hills),
                s.stageRunCount(Stage::Gradient), s.stageRunCount(Stage::EdgeWidth),
                s.stageRunCount(Stage::Labels)};
    }
    std::vector<int> fineLabels()
    {
        const auto &f = state().segmentation.fineLabels();
        return std::vector<int>(f.begin(), f.end());
    }
};

/// Region numbers as region evaluation leaves them: 0 .. count - 1, each new number met in raster
/// order the next one. Empty when they are; else the first pixel that breaks it.
std::string regionNumberingFault(const tessel::utility::IntArray &fine, int count)
{
    int next = 0;
    for (int r = fine.lbound(0); r <= fine.ubound(0); ++r)
        for (int c = fine.lbound(1); c <= fine.ubound(1); ++c) {
            const int label = fine(r, c);
            if (label < 0 || label > next || label >= count)
                return "(" + std::to_string(r) + ", " + std::to_string(c) + ") has "
                    + std::to_string(label) + " where at most " + std::to_string(next)
                    + " can come next of " + std::to_string(count);
            if (label == next)
                ++next;
        }
    return next == count ? "" : "only " + std::to_string(next) + " of " + std::to_string(count);
}

/// Empty when every region carries one level label throughout.
std::string voteFault(classification::SessionState &state)
{
    const auto &fine = state.segmentation.fineLabels();
    std::map<int, int> labelOf;
    for (int r = fine.lbound(0); r <= fine.ubound(0); ++r)
        for (int c = fine.lbound(1); c <= fine.ubound(1); ++c) {
            const auto [it, inserted] = labelOf.emplace(fine(r, c), state.levelLabels(r, c));
            if (!inserted && it->second != state.levelLabels(r, c))
                return "region " + std::to_string(fine(r, c)) + " holds level labels "
                    + std::to_string(it->second) + " and "
                    + std::to_string(state.levelLabels(r, c));
        }
    return "";
}

TEST(AnalysisDriver, RegionsAreEvaluatedAndEachTakesItsMajorityClass)
{
    Analysed a;
    ASSERT_TRUE(a.state().regionsInUse());
    const int regions = a.state().segmentation.labelCount();
    ASSERT_GT(regions, 1);
    EXPECT_EQ(regionNumberingFault(a.state().segmentation.fineLabels(), regions), "");
    EXPECT_EQ(voteFault(a.state()), "");
}

TEST(AnalysisDriver, ToleranceOneGivesThePlainColourClasses)
{
    Analysed a(1.0f);
    ASSERT_FALSE(a.state().regionsInUse());
    tessel::utility::IntArray plain(a.state().levelLabels.shape());
    plain.reindexSelf(a.state().levelLabels.base());
    a.state().colourClasses.partition(0, plain, tessel::utility::ProgressScope());
    EXPECT_TRUE(blitz::all(plain == a.state().levelLabels));
}

/// Region numbers drawn over the blocks image: three columns of two colour blocks each, and in
/// the lower left block a lone pixel that is a region of its own. Evaluating such a map again
/// would change it: region 0 reads as boundary and the lone region joins its neighbour.
struct HandMadeRegions
{
    static constexpr int lonePixelRow = 40;
    static constexpr int lonePixelColumn = 16;
    static constexpr int count = 4;

    static void drawInto(tessel::utility::IntArray &fine)
    {
        for (int r = fine.lbound(0); r <= fine.ubound(0); ++r)
            for (int c = fine.lbound(1); c <= fine.ubound(1); ++c)
                fine(r, c) = (c - fine.lbound(1)) / 32;
        fine(fine.lbound(0) + lonePixelRow, fine.lbound(1) + lonePixelColumn) = 3;
    }
};

struct LabelsCase
{
    const char *variable;
    bool labelsMadeAgain;
};

GLIM_CASE_NAME(LabelsCase, variable);

class RegionEvaluationTrigger : public ::testing::TestWithParam<LabelsCase>
{
};

// Region evaluation turns fresh watershed labels into region numbers in place. A re-analysis that
// makes no new labels must leave the regions exactly as the last evaluation left them (here a
// map drawn by the test in their place); one that makes new labels must evaluate those.
TEST_P(RegionEvaluationTrigger, OnlyFreshLabelsAreEvaluated)
{
    const LabelsCase &t = GetParam();
    Analysed a;
    ASSERT_TRUE(a.state().regionsInUse());
    classification::Segmentation<6, 0> &segmentation = a.state().segmentation;
    HandMadeRegions::drawInto(segmentation.fineLabels());
    segmentation.setLabelCount(HandMadeRegions::count);
    const std::vector<int> drawn = a.fineLabels();
    {
        tessel::utility::IntArray again(segmentation.watershedLabels().shape());
        again.reindexSelf(segmentation.watershedLabels().base());
        again = segmentation.watershedLabels();
        ASSERT_LT(
            classification::evaluateRegions(again, segmentation.domain(), HandMadeRegions::count),
            HandMadeRegions::count)
            << "the drawn map is one that a second evaluation would change";
    }

    nymask::VariableBase &variable = a.in().tuning->variable(t.variable);
    variable.setNormalised(variable.normalised() < 0.5 ? 0.9 : 0.1);
    ASSERT_TRUE(variable.changed());
    ASSERT_EQ(NyAnalyseImage(a.session, nullptr), NyOk);
    ASSERT_EQ(segmentation.stageRunCount(Stage::Labels), t.labelsMadeAgain ? 2 : 1);
    ASSERT_TRUE(a.state().regionsInUse());

    if (t.labelsMadeAgain) {
        EXPECT_NE(a.fineLabels(), drawn);
        EXPECT_EQ(regionNumberingFault(segmentation.fineLabels(), segmentation.labelCount()), "");
    } else {
        EXPECT_EQ(segmentation.labelCount(), HandMadeRegions::count);
        EXPECT_EQ(a.fineLabels(), drawn) << "labels not made again are not evaluated again";
        // The vote ran over the drawn regions: the lone pixel keeps the class of its own block.
        tessel::utility::IntArray plain(a.state().levelLabels.shape());
        plain.reindexSelf(a.state().levelLabels.base());
        a.state().colourClasses.partition(0, plain, tessel::utility::ProgressScope());
        const int r = plain.lbound(0) + HandMadeRegions::lonePixelRow;
        const int c = plain.lbound(1) + HandMadeRegions::lonePixelColumn;
        EXPECT_EQ(a.state().levelLabels(r, c), plain(r, c));
    }
    EXPECT_EQ(voteFault(a.state()), "");
}

INSTANTIATE_TEST_SUITE_P(OneVariable, RegionEvaluationTrigger,
                         ::testing::Values(LabelsCase {"focus", false},
                                           LabelsCase {"imageTol", true}),
                         [](const ::testing::TestParamInfo<LabelsCase> &info) {
                             return std::string(info.param.variable);
                         });

struct TriggerCase
{
    const char *variable;
    std::vector<int>
        stageRuns; ///< after the re-analysis: histograms, hills, gradient, edge width, labels
    bool featurePass;
};

GLIM_CASE_NAME(TriggerCase, variable);

class AnalysisTrigger : public ::testing::TestWithParam<TriggerCase>
{
};

TEST_P(AnalysisTrigger, AChangedVariableRunsItsStagesAgain)
{
    const TriggerCase &t = GetParam();
    Analysed a;
    ASSERT_EQ(a.stageRuns(), (std::vector<int> {1, 1, 1, 1, 1}));
    const std::vector<int> fine = a.fineLabels();
    const void *features = a.state().segmentation.featureImage().data();

    nymask::VariableBase &variable = a.in().tuning->variable(t.variable);
    variable.setNormalised(variable.normalised() < 0.5 ? 1.0 : 0.0);
    ASSERT_TRUE(variable.changed()) << "the effective value moved";
    ASSERT_EQ(NyAnalyseImage(a.session, nullptr), NyOk);

    EXPECT_EQ(a.stageRuns(), t.stageRuns);
    EXPECT_EQ(a.state().segmentation.featureImage().data() != features, t.featurePass);
    // The parameter block was copied from the variables.
    const auto &p = a.state().segmentation.parameters();
    const nymask::Variables &v = *a.in().tuning;
    EXPECT_EQ(p.colourBits, v.colourBits());
    EXPECT_EQ(p.featureTol, v.featureTol());
    EXPECT_EQ(p.imageTol, v.imageTol());
    EXPECT_EQ(p.focus, v.focus());
    EXPECT_EQ(p.interpolation, v.interpolation());
    EXPECT_EQ(p.overlap, v.overlap());
    EXPECT_EQ(p.inFocusEdgeWidth, v.inFocusEdgeWidth());
    EXPECT_EQ(a.state().maxBits, v.maxBits());
    EXPECT_EQ(a.state().tPercent, v.texturePercent());
    EXPECT_EQ(a.state().texture, v.texture());

    if (a.state().regionsInUse()) {
        EXPECT_EQ(regionNumberingFault(a.state().segmentation.fineLabels(),
                                       a.state().segmentation.labelCount()),
                  "");
        EXPECT_EQ(voteFault(a.state()), "");
    }
    if (t.stageRuns[4] == 1) {
        EXPECT_EQ(a.fineLabels(), fine) << "labels not made again are not evaluated again";
    }
}

INSTANTIATE_TEST_SUITE_P(
    OneVariable, AnalysisTrigger,
    ::testing::Values(
        // The feature image follows #maxBits, t% and #texture: everything runs again.
        TriggerCase {"#maxBits", {2, 2, 2, 2, 2}, true}, TriggerCase {"t%", {2, 2, 2, 2, 2}, true},
        TriggerCase {"#texture", {2, 2, 2, 2, 2}, true},
        // The histograms follow these, and everything after them.
        TriggerCase {"#colourBits", {2, 2, 2, 2, 2}, false},
        TriggerCase {"interpolation", {2, 2, 2, 2, 2}, false},
        TriggerCase {"#resolution", {2, 2, 2, 2, 2}, false},
        TriggerCase {"overlap", {2, 2, 2, 2, 2}, false},
        // The hills follow featureTol, the labels imageTol. The edge width also sizes the derived
        // #texture, so moving it to an end of its range makes a full run.
        TriggerCase {"featureTol", {1, 2, 2, 2, 2}, false},
        TriggerCase {"imageTol", {1, 1, 1, 1, 2}, false},
        TriggerCase {"inFocusEdgeWidth", {2, 2, 2, 2, 2}, true},
        // No stage reads focus: the parameters are copied, the vote runs, the fine labels stay.
        TriggerCase {"focus", {1, 1, 1, 1, 1}, false}),
    [](const ::testing::TestParamInfo<TriggerCase> &info) {
        std::string name;
        for (const char *c = info.param.variable; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

} // namespace
