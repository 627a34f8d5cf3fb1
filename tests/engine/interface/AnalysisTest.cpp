// The analysis through the engine's entry points, on real photographs. The stage counters of the
// segmentation (an internal diagnostic) tell which stages a call recomputed.

#include "engine/interface/NyEngine.h"
#include "engine/interface/NyInSession.h"
#include "engine/interface/SessionState.h"
#include "engine/interface/Variables.h"
#include "platform/PerformanceClock.h"
#include "platform/ProcessorCount.h"
#include "testsupport/Photo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Stage = classification::Segmentation<6, 0>::Stage;

/// A photograph reduced the way the application does it, with its engine library and session.
struct AnalysedPhoto
{
    // Storage for the reduced RGBA image. `record()` hands out a pointer into it, so it must
    // outlive the library, the status image and the session.
    std::vector<std::uint8_t> working;
    int width = 0;
    int height = 0;
    NyLibrary *library = nullptr;
    NyImage *status = nullptr;
    NySession *session = nullptr;

    AnalysedPhoto(const char *name, int divisor)
    {
        testsupport::Photo photo = testsupport::loadTestPhoto(name);
        // Ceiling division so no source pixel is dropped: 2560/2 gives 1280, while a 601-pixel
        // width with divisor 2 gives 301.
        width = (photo.width + divisor - 1) / divisor;
        height = (photo.height + divisor - 1) / divisor;
        working.resize(std::size_t(width) * height * 4);
        const NyImage source {photo.width, photo.height, photo.stride(), NyFormatRgba8,
                              photo.bgra.data()};
        // The reduced photograph must be written first, because the status image and the session
        // are both created from `record()`.
        EXPECT_EQ(NyScaleImage(record(), source), NyOk);
        library = NyInit();
        status = NyNewStatusImage(library, record());
        session = NyBeginSession(library, record());
    }
    // Only the library is finished here; the session and the status image get no separate release
    // call.
    ~AnalysedPhoto() { NyFinish(library); }

    // A stride of 4 * width means rows are packed with no padding, matching the size of `working`.
    NyImage record() { return NyImage {width, height, 4 * width, NyFormatRgba8, working.data()}; }
    // Reaches through the public handle into the internal state to read the stage counters and
    // label arrays.
    classification::SessionState &state() { return *NyInSession::fromHandle(session)->state; }
    int runs(Stage stage) { return state().segmentation.stageRunCount(stage); }
    // The order is fixed and the tests index into it: 3 is the edge width and 4 is the labels.
    std::vector<int> stageRuns()
    {
        return {runs(Stage::Histograms), runs(Stage::Hills), runs(Stage::Gradient),
                runs(Stage::EdgeWidth), runs(Stage::Labels)};
    }
};

std::vector<int> labelsOf(const tessel::utility::IntArray &labels)
{
    return std::vector<int>(labels.begin(), labels.end());
}

// Flattens each outline into its point count followed by its 2 * count coordinates, so equal
// vectors mean the same shapes split into the same outlines.
std::vector<float> outlinePoints(const NySession &session)
{
    std::vector<float> points;
    for (int i = 0; i < session.outlineCount; ++i) {
        const NyOutline &o = session.outlines[i];
        points.push_back(float(o.count));
        points.insert(points.end(), o.points, o.points + 2 * o.count);
    }
    return points;
}

// Progress callback that never asks for a stop.
int goOn(unsigned char, int)
{
    return 0;
}

int cancelCalls = 0;
int cancelAtThirdCall(unsigned char, int)
{
    // Returns 0 on the first two calls and 2 from the third on; the test expects that run to end
    // in `NyErrCancelled`.
    return ++cancelCalls >= 3 ? 2 : 0;
}

// Each reading is one second of ticks later than the last (1, 2, 3 seconds times the frequency),
// so a full second appears to pass between readings.
platform::PerformanceClock::Ticks leapingTicks()
{
    static std::int64_t seconds = 0;
    return ++seconds * platform::PerformanceClock::frequency();
}

} // namespace

TEST(Analysis, AFourMegapixelPhotographIsAnalysedAndOutlined)
{
    // Divisor 2 reduces the 2560x1600 photograph to 1280x800.
    AnalysedPhoto p("kite-2560x1600.jpg", 2);
    ASSERT_NE(p.session, nullptr);
    ASSERT_EQ(NyAnalyseImage(p.session, nullptr), NyOk);
    EXPECT_EQ(p.session->analysed, 1);
    EXPECT_GT(p.session->outlineCount, 0);
    ASSERT_NE(p.session->outlines, nullptr);
    EXPECT_GT(p.session->outlines[0].count, 0);
    EXPECT_GT(p.state().segmentation.labelCount(), 1) << "regions were found";
    EXPECT_GT(p.state().levelLabelCount, 0);
    // A non-empty text in the first variable shows the records were refreshed by the analysis.
    EXPECT_STRNE(p.session->variables[0].text, "") << "records refreshed";
}

TEST(Analysis, RepeatedCallsRecomputeOnlyWhatChanged)
{
    AnalysedPhoto p("coffee-600x400.png", 1);
    ASSERT_EQ(NyAnalyseImage(p.session, nullptr), NyOk);
    const std::vector<int> first = p.stageRuns();
    // The first analysis runs each of the five stages exactly once.
    EXPECT_EQ(first, (std::vector<int> {1, 1, 1, 1, 1}));
    const std::vector<float> outlines = outlinePoints(*p.session);

    ASSERT_EQ(NyAnalyseImage(p.session, nullptr), NyOk);
    EXPECT_EQ(p.stageRuns(), first) << "no parameter changed: no stage work";
    EXPECT_EQ(outlinePoints(*p.session), outlines) << "the outlines are rebuilt the same";

    // Tolerance only: the labels and what follows them.
    NyAnalysisParameters parameters {p.session->tolerance, p.session->inFocusEdgeWidth,
                                     p.session->edgeContrast, p.session->textureFilter};
    parameters.tolerance = 0.3f;
    ASSERT_EQ(NySetAnalysisParameters(p.session, parameters), NyOk);
    ASSERT_EQ(NyAnalyseImage(p.session, nullptr), NyOk);
    // Only the label counter rises, from 1 to 2.
    EXPECT_EQ(p.stageRuns(), (std::vector<int> {1, 1, 1, 1, 2}));

    // The edge width alone: the edge-width map and the labels.
    parameters.edgeWidth = p.session->inFocusEdgeWidth + 3;
    ASSERT_EQ(NySetAnalysisParameters(p.session, parameters), NyOk);
    ASSERT_EQ(NyAnalyseImage(p.session, nullptr), NyOk);
    const std::vector<int> afterWidth = p.stageRuns();
    EXPECT_EQ(afterWidth[3], 2) << "edge width recomputed";
    // At least 3, because the labels already ran in the first analysis and after the tolerance
    // change.
    EXPECT_GE(afterWidth[4], 3) << "labels recomputed";
}

TEST(Analysis, ACancelRestoresTheParametersAndTheNextRunIsFull)
{
    AnalysedPhoto p("coffee-600x400.png", 1);
    ASSERT_EQ(NyAnalyseImage(p.session, nullptr), NyOk);
    const float tolerance = p.session->tolerance;
    // A new texture filter makes the run a full one, with many progress reports to cancel at.
    NyAnalysisParameters parameters {
        0.2f, p.session->inFocusEdgeWidth, p.session->edgeContrast,
        static_cast<unsigned char>(p.session->textureFilter == 1 ? 2 : 1)};
    const unsigned char textureFilter = p.session->textureFilter;
    ASSERT_EQ(NySetAnalysisParameters(p.session, parameters), NyOk);
    // `NySetAnalysisParameters` publishes the new tolerance at once, before any analysis; this is
    // what the cancel must undo.
    EXPECT_FLOAT_EQ(p.session->tolerance, 0.2f);

    platform::PerformanceClock::setSource(&leapingTicks);
    cancelCalls = 0;
    const NyStatus status = NyAnalyseImage(p.session, &cancelAtThirdCall);
    // Put back the real clock so the calls that follow, and later tests, read true time.
    platform::PerformanceClock::setSource(nullptr);
    EXPECT_EQ(status, NyErrCancelled) << cancelCalls << " calls";
    // A cancelled run leaves the session marked not analysed and with no outlines.
    EXPECT_EQ(p.session->analysed, 0);
    EXPECT_EQ(p.session->outlineCount, 0);
    EXPECT_FLOAT_EQ(p.session->tolerance, tolerance) << "the published tolerance is restored";
    EXPECT_EQ(p.session->textureFilter, textureFilter);

    const int histogramRuns = p.runs(Stage::Histograms);
    ASSERT_EQ(NyAnalyseImage(p.session, &goOn), NyOk) << "the library keeps the last callback";
    // Exactly one more histogram run shows the cancel forced a full recomputation on the next
    // call.
    EXPECT_EQ(p.runs(Stage::Histograms), histogramRuns + 1) << "the next run is full";
    EXPECT_EQ(p.session->analysed, 1);
}

TEST(Analysis, ResultsDoNotDependOnTheNumberOfThreads)
{
    struct Result
    {
        std::vector<int> fine, level;
        std::vector<float> outlines;
    };
    auto analyse = [](int threads) {
        // Forces the thread count for this analysis; the override is set back to 0 before
        // returning, so later tests are not affected.
        platform::ProcessorCount::setOverride(threads);
        AnalysedPhoto p("astronaut-512.png", 1);
        EXPECT_EQ(NyAnalyseImage(p.session, nullptr), NyOk);
        // The results are copied out while `p` is alive, because its destructor finishes the
        // library at the end of the lambda.
        Result r {labelsOf(p.state().segmentation.fineLabels()), labelsOf(p.state().levelLabels),
                  outlinePoints(*p.session)};
        platform::ProcessorCount::setOverride(0);
        return r;
    };
    const Result one = analyse(1);
    const Result eight = analyse(8);
    EXPECT_EQ(one.fine, eight.fine);
    EXPECT_EQ(one.level, eight.level);
    EXPECT_EQ(one.outlines, eight.outlines);
}

TEST(Analysis, LocalStrokesFloodUpToTheSegmentsEdges)
{
    AnalysedPhoto p("coffee-600x400.png", 1);
    ASSERT_EQ(NyAnalyseImage(p.session, nullptr), NyOk);
    // A short delete stroke in the top-left corner, local scope, strength 0 (fine regions).
    std::vector<std::uint8_t> stroke(8 * 8, 1);
    // An 8x8 mask of ones placed at offset (10, 10) near the top-left corner, with row stride 8.
    NyMaskRect mask {10, 10, NyImage {8, 8, 8, 0, stroke.data()}};
    ASSERT_EQ(NyBeginUndoStep(p.session), NyOk);
    ASSERT_EQ(NySelect(p.session, 1, p.status, &mask, 4, 1, 0.0f, nullptr), NyOk);
    const auto *s = static_cast<const std::uint8_t *>(p.status->pixels);
    int deleted = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            deleted += s[y * p.status->stride + x] == 4;
    // More than 64 means the flood went past the stroke's own 8x8 pixels.
    EXPECT_GT(deleted, 64) << "the stroke spread beyond its own pixels";
    EXPECT_LT(deleted, p.width * p.height) << "and stopped at edges";
    ASSERT_EQ(NyUndo(p.session), NyOk);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            ASSERT_EQ(s[y * p.status->stride + x], 1);

    // Strength 2: level labels; two strokes at the same strength derive once.
    ASSERT_EQ(NyBeginUndoStep(p.session), NyOk);
    ASSERT_EQ(NySelect(p.session, 1, p.status, &mask, 4, 1, 2.0f, nullptr), NyOk);
    EXPECT_EQ(p.state().sessionLevel, 1);
}

// Region evaluation rewrites the watershed labels in place, so a re-analysis that makes no new
// labels must not evaluate them again: on a photograph that would merge the one-pixel regions.
TEST(Analysis, AFocusOnlyReanalysisKeepsTheFineLabels)
{
    AnalysedPhoto p("coffee-600x400.png", 1);
    ASSERT_EQ(NyAnalyseImage(p.session, nullptr), NyOk);
    // Precondition: without regions in use, the fine labels would not be evaluated, and the test
    // would prove nothing.
    ASSERT_TRUE(p.state().regionsInUse());
    const std::vector<int> fine = labelsOf(p.state().segmentation.fineLabels());
    const int regions = p.state().segmentation.labelCount();

    nymask::VariableBase &focus = NyInSession::fromHandle(p.session)->tuning->variable("focus");
    // Flips focus across the midpoint so it always changes: a value below 0.5 becomes 1, any other
    // value becomes 0.
    focus.setNormalised(focus.normalised() < 0.5 ? 1.0 : 0.0);
    ASSERT_EQ(NyAnalyseImage(p.session, nullptr), NyOk);
    // The labels stage stays at its single first run, so no new labels were made.
    EXPECT_EQ(p.runs(Stage::Labels), 1);
    EXPECT_EQ(p.state().segmentation.labelCount(), regions);
    EXPECT_TRUE(labelsOf(p.state().segmentation.fineLabels()) == fine);
}
