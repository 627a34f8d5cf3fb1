// The whole analysis through its entry point on working images of about 1 and 4 megapixels made
// from two photographs, with 1 and with 8 worker threads: the full run, a re-run with an unchanged
// tolerance, a tolerance-only re-analysis, and the stages inside.
//
// Arguments of the analysis benchmarks: photograph (0 kite, 1 cups), divisor (2 gives 1280 x 800,
// about 1 MP; 1 the 2560 x 1600 photograph itself, about 4 MP), worker threads.
//
// The stage counters of BM_FullAnalysis come from a second analysis of each iteration, run stage
// by stage, one stage after the other; the full analysis itself runs the colour classification
// beside the segmentation, so its time is less than the counters' sum. The segmentation's own stages are told apart by what a parameter change re-runs:
// a new imageTol re-runs the labels only, a new edge width the edge widths and the labels, a new
// featureTol the hills, the gradient, the edge widths and the labels; the differences give each
// stage (hills and gradient together). Each split is a difference of two timings, so under load
// a small stage can come out noisy or even negative; use repetitions and medians.

#include "engine/classification/RegionEvaluation.h"
#include "engine/interface/NyEngine.h"
#include "engine/interface/NyInSession.h"
#include "engine/interface/SessionState.h"
#include "platform/ProcessorCount.h"
#include "testsupport/Photo.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

const char *const photoNames[] = {"kite-2560x1600.jpg", "cups-2560x1600.jpg"};

struct Working
{
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    NyImage record() { return NyImage {width, height, 4 * width, NyFormatRgba8, pixels.data()}; }
};

/// Photograph `photo` reduced by `divisor` the way the application reduces it.
Working &working(int photo, int divisor)
{
    static std::map<std::pair<int, int>, Working> cache;
    const std::pair<int, int> key(photo, divisor);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    testsupport::Photo source = testsupport::loadTestPhoto(photoNames[photo]);
    Working w;
    w.width = (source.width + divisor - 1) / divisor;
    w.height = (source.height + divisor - 1) / divisor;
    w.pixels.assign(std::size_t(w.width) * w.height * 4, 0);
    if (divisor == 1)
        w.pixels = source.bgra;
    else
        NyScaleImage(w.record(),
                     NyImage {source.width, source.height, source.stride(), NyFormatRgba8,
                              source.bgra.data()});
    return cache.emplace(key, std::move(w)).first->second;
}

/// The photograph, size and worker count of a benchmark run; sets the worker count.
Working &setUp(benchmark::State &state)
{
    platform::ProcessorCount::setOverride(int(state.range(2)));
    Working &w = working(int(state.range(0)), int(state.range(1)));
    state.SetLabel(std::string(photoNames[state.range(0)]).substr(0, 4) + " "
                   + std::to_string(w.width) + "x" + std::to_string(w.height) + " "
                   + std::to_string(state.range(2)) + " thr");
    return w;
}

struct Session
{
    NyLibrary *library;
    NySession *session;
    explicit Session(Working &w) : library(NyInit()), session(NyBeginSession(library, w.record()))
    {
    }
    ~Session() { NyFinish(library); }
    classification::SessionState &state() { return *NyInSession::fromHandle(session)->state; }
};

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

template<class F> double timed(F &&f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return seconds(start);
}

/// Milliseconds per stage of one analysis.
struct StageTimes
{
    double features = 0, classify = 0, segmentation = 0, histograms = 0, hillsAndGradient = 0,
           edgeWidth = 0, labels = 0, regions = 0, partition = 0;

    void add(const StageTimes &o)
    {
        features += o.features;
        classify += o.classify;
        segmentation += o.segmentation;
        histograms += o.histograms;
        hillsAndGradient += o.hillsAndGradient;
        edgeWidth += o.edgeWidth;
        labels += o.labels;
        regions += o.regions;
        partition += o.partition;
    }
};

/// The analysis of a fresh session, stage by stage (see the file comment for the split).
StageTimes stageTimes(Working &w)
{
    Session t(w);
    classification::SessionState &st = t.state();
    classification::Segmentation<6, 0> &seg = st.segmentation;
    st.copyParameters(*NyInSession::fromHandle(t.session)->tuning);
    tessel::utility::ProgressScope scope;
    StageTimes s;
    s.features = timed([&] { st.computeFeatures(scope); });
    s.classify = timed([&] { st.colourClasses.classify(scope); });
    s.segmentation = timed([&] { seg.update(scope); });

    classification::Segmentation<6, 0>::Parameters &p = seg.parameters();
    p.featureTol += 0.01f;
    const double fromHills = timed([&] { seg.update(scope); });
    p.inFocusEdgeWidth += 1;
    const double fromEdgeWidth = timed([&] { seg.update(scope); });
    p.imageTol += 0.01f;
    s.labels = timed([&] { seg.update(scope); });
    s.histograms = s.segmentation - fromHills;
    s.hillsAndGradient = fromHills - fromEdgeWidth;
    s.edgeWidth = fromEdgeWidth - s.labels;

    s.regions = timed([&] {
        seg.setLabelCount(
            classification::evaluateRegions(seg.watershedLabels(), seg.domain(), seg.labelCount()));
    });
    s.partition = timed([&] { st.applyPartition(0, scope); });
    return s;
}

/// A full analysis through the entry point; the counters split a second one into its stages.
void BM_FullAnalysis(benchmark::State &state)
{
    Working &w = setUp(state);
    StageTimes sum;
    for (auto _ : state) {
        state.PauseTiming();
        Session s(w);
        state.ResumeTiming();
        if (NyAnalyseImage(s.session, nullptr) != NyOk)
            state.SkipWithError("analysis failed");
        state.PauseTiming();
        sum.add(stageTimes(w));
        state.ResumeTiming();
    }
    const double perIteration = 1000.0 / double(state.iterations());
    state.counters["featuresMs"] = sum.features * perIteration;
    state.counters["classifyMs"] = sum.classify * perIteration;
    state.counters["segmentMs"] = sum.segmentation * perIteration;
    state.counters["histogramsMs"] = sum.histograms * perIteration;
    state.counters["hillsGradMs"] = sum.hillsAndGradient * perIteration;
    state.counters["edgeWidthMs"] = sum.edgeWidth * perIteration;
    state.counters["labelsMs"] = sum.labels * perIteration;
    state.counters["regionsMs"] = sum.regions * perIteration;
    state.counters["partitionMs"] = sum.partition * perIteration;
    platform::ProcessorCount::setOverride(0);
}

/// A tolerance-only change: labels, region evaluation, partition and outlines again.
void BM_ToleranceReanalysis(benchmark::State &state)
{
    Working &w = setUp(state);
    Session s(w);
    NyAnalyseImage(s.session, nullptr);
    float tolerance = 0.3f;
    for (auto _ : state) {
        state.PauseTiming();
        tolerance = tolerance == 0.3f ? 0.4f : 0.3f;
        NySetAnalysisParameters(s.session,
                                NyAnalysisParameters {tolerance, s.session->inFocusEdgeWidth,
                                                      s.session->edgeContrast,
                                                      s.session->textureFilter});
        state.ResumeTiming();
        if (NyAnalyseImage(s.session, nullptr) != NyOk)
            state.SkipWithError("analysis failed");
    }
    platform::ProcessorCount::setOverride(0);
}

/// No parameter changed: only the outlines are rebuilt.
void BM_UnchangedReanalysis(benchmark::State &state)
{
    Working &w = setUp(state);
    Session s(w);
    NyAnalyseImage(s.session, nullptr);
    for (auto _ : state)
        NyAnalyseImage(s.session, nullptr);
    platform::ProcessorCount::setOverride(0);
}

/// Photographs x sizes x worker counts.
void analysisArguments(benchmark::internal::Benchmark *b)
{
    for (int photo : {0, 1})
        for (int divisor : {2, 1})
            for (int threads : {1, 8})
                b->Args({photo, divisor, threads});
}

/// One local delete stroke beside keep marks, as the document model runs it: select, automatic
/// blend marking, despeckle of size 3. Undone between iterations.
void BM_LocalStroke(benchmark::State &state)
{
    Working &w = working(0, int(state.range(0)));
    Session s(w);
    NyImage *image = NyNewStatusImage(s.library, w.record());
    NyAnalyseImage(s.session, nullptr);
    std::vector<std::uint8_t> keep(std::size_t(w.width) * w.height, 0);
    for (int y = w.height / 3; y < 2 * w.height / 3; ++y)
        for (int x = w.width / 3; x < 2 * w.width / 3; ++x)
            keep[std::size_t(y) * w.width + x] = NyStatusKeep;
    NyMaskRect keepRect {0, 0, NyImage {w.width, w.height, w.width, 0, keep.data()}};
    NyBeginUndoStep(s.session);
    NySetStatus(s.session, image, &keepRect);
    std::vector<std::uint8_t> stroke(24 * 24, 1);
    NyMaskRect strokeRect {w.width / 4, w.height / 4, NyImage {24, 24, 24, 0, stroke.data()}};
    for (auto _ : state) {
        NyBeginUndoStep(s.session);
        if (NySelect(s.session, 1, image, &strokeRect, NyStatusDelete, 1, 0.0f, nullptr) != NyOk
            || NyAutoComplexAlt(s.session, image, 1.0f, nullptr) != NyOk
            || NyDespeckleSelection(s.session, image, 3) != NyOk)
            state.SkipWithError("stroke failed");
        state.PauseTiming();
        NyUndo(s.session);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_LocalStroke)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK(BM_FullAnalysis)
    ->Apply(analysisArguments)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(BM_ToleranceReanalysis)
    ->Apply(analysisArguments)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_UnchangedReanalysis)
    ->Apply(analysisArguments)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

BENCHMARK_MAIN();
