// The whole analysis through its entry point on working images of about 1 and 4 megapixels made
// from a photograph, stage by stage: the full run, a re-run with an unchanged tolerance, a
// tolerance-only re-analysis, and the stages inside (timed from the segmentation's own steps).

#include "engine/interface/NyEngine.h"
#include "engine/interface/NyInSession.h"
#include "engine/interface/SessionState.h"
#include "testsupport/Photo.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <vector>

namespace {

struct Working
{
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    NyImage record() { return NyImage{width, height, 4 * width, NyFormatRgba8, pixels.data()}; }
};

/// kite-2560x1600 reduced by `divisor` the way the application reduces it.
Working &working(int divisor)
{
    static std::map<int, Working> cache;
    auto it = cache.find(divisor);
    if (it != cache.end())
        return it->second;
    testsupport::Photo photo = testsupport::loadTestPhoto("kite-2560x1600.jpg");
    Working w;
    w.width = (photo.width + divisor - 1) / divisor;
    w.height = (photo.height + divisor - 1) / divisor;
    w.pixels.assign(std::size_t(w.width) * w.height * 4, 0);
    if (divisor == 1)
        w.pixels = photo.bgra;
    else
        NyScaleImage(w.record(),
                     NyImage{photo.width, photo.height, photo.stride(), NyFormatRgba8,
                             photo.bgra.data()});
    return cache.emplace(divisor, std::move(w)).first->second;
}

struct Session
{
    NyLibrary *library;
    NySession *session;
    explicit Session(Working &w)
        : library(NyInit())
        , session(NyBeginSession(library, w.record()))
    {
    }
    ~Session() { NyFinish(library); }
};

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

/// A full analysis; the counters split it into the driver's stages.
void BM_FullAnalysis(benchmark::State &state)
{
    Working &w = working(int(state.range(0)));
    double features = 0, classify = 0, segmentation = 0, partition = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Session s(w);
        state.ResumeTiming();
        if (NyAnalyseImage(s.session, nullptr) != NyOk)
            state.SkipWithError("analysis failed");

        // The same stages again on a fresh session, one by one, for the split.
        state.PauseTiming();
        Session t(w);
        classification::SessionState &st = *NyInSession::fromHandle(t.session)->state;
        st.copyParameters(*NyInSession::fromHandle(t.session)->tuning);
        tessel::utility::ProgressScope scope;
        auto start = std::chrono::steady_clock::now();
        st.computeFeatures(scope);
        features += seconds(start);
        start = std::chrono::steady_clock::now();
        st.colourClasses.classify(scope);
        classify += seconds(start);
        start = std::chrono::steady_clock::now();
        st.segmentation.update(scope);
        segmentation += seconds(start);
        start = std::chrono::steady_clock::now();
        st.applyPartition(0, scope);
        partition += seconds(start);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["featuresMs"] = 1000 * features / n;
    state.counters["classifyMs"] = 1000 * classify / n;
    state.counters["segmentationMs"] = 1000 * segmentation / n;
    state.counters["partitionMs"] = 1000 * partition / n;
    state.counters["pixels"] = double(w.width) * w.height;
}

/// A tolerance-only change: labels, region evaluation, partition and outlines again.
void BM_ToleranceReanalysis(benchmark::State &state)
{
    Working &w = working(int(state.range(0)));
    Session s(w);
    NyAnalyseImage(s.session, nullptr);
    float tolerance = 0.3f;
    for (auto _ : state) {
        state.PauseTiming();
        tolerance = tolerance == 0.3f ? 0.4f : 0.3f;
        NySetAnalysisParameters(s.session, NyAnalysisParameters{tolerance,
                                                                s.session->inFocusEdgeWidth,
                                                                s.session->edgeContrast,
                                                                s.session->textureFilter});
        state.ResumeTiming();
        if (NyAnalyseImage(s.session, nullptr) != NyOk)
            state.SkipWithError("analysis failed");
    }
}

/// No parameter changed: only the outlines are rebuilt.
void BM_UnchangedReanalysis(benchmark::State &state)
{
    Working &w = working(int(state.range(0)));
    Session s(w);
    NyAnalyseImage(s.session, nullptr);
    for (auto _ : state)
        NyAnalyseImage(s.session, nullptr);
}

/// One local delete stroke beside keep marks, as the document model runs it: select, automatic
/// blend marking, despeckle of size 3. Undone between iterations.
void BM_LocalStroke(benchmark::State &state)
{
    Working &w = working(int(state.range(0)));
    Session s(w);
    NyImage *image = NyNewStatusImage(s.library, w.record());
    NyAnalyseImage(s.session, nullptr);
    std::vector<std::uint8_t> keep(std::size_t(w.width) * w.height, 0);
    for (int y = w.height / 3; y < 2 * w.height / 3; ++y)
        for (int x = w.width / 3; x < 2 * w.width / 3; ++x)
            keep[std::size_t(y) * w.width + x] = NyStatusKeep;
    NyMaskRect keepRect{0, 0, NyImage{w.width, w.height, w.width, 0, keep.data()}};
    NyBeginUndoStep(s.session);
    NySetStatus(s.session, image, &keepRect);
    std::vector<std::uint8_t> stroke(24 * 24, 1);
    NyMaskRect strokeRect{w.width / 4, w.height / 4, NyImage{24, 24, 24, 0, stroke.data()}};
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

// Divisor 2 gives a 1 MP working image (1280 x 800), divisor 1 the 4 MP photograph itself.
BENCHMARK(BM_FullAnalysis)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ToleranceReanalysis)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UnchangedReanalysis)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
