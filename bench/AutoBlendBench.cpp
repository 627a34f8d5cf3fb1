// Automatic blend marking after a delete stroke around a keep disc, the way it runs after every
// stroke near the object.
//
// BM_AutoBlendAfterStroke times the marking alone on hand-made segmentation maps: the valley term
// is high inside and outside the object with a low valley ring at its edge, the edge width 4
// pixels everywhere. The stroke is a ring of delete a little outside the object, so the flood has
// open pixels to share between the stroke and keep on both sides of the ring. The statuses and the
// selection are restored between runs (not timed).
//
// BM_WholeStrokeThroughTheEntries times the host's whole stroke: select, blend marking and
// despeckle, through the public entry points; without an analysis the maps are empty, so the flood
// runs on flat levels.

#include "engine/interface/AutoBlend.h"
#include "engine/interface/NyEngine.h"
#include "engine/interface/SessionState.h"
#include "engine/interface/StatusEdit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using tessel::utility::ByteArray;
using tessel::utility::Index2;

constexpr unsigned char unassigned = 0x01;
constexpr unsigned char keep = 0x02;
constexpr unsigned char del = 0x04;
constexpr unsigned char allClasses = 0x0f;

constexpr double objectRadius = 0.30; // of the side
constexpr double valleyRadius = 0.31;
constexpr double strokeInner = 0.33;
constexpr double strokeOuter = 0.45;
constexpr unsigned char plateauValley = 200;
constexpr unsigned char edgeValley = 20;
constexpr unsigned char edgeWidth = 4;
constexpr float blendWidth = 1.0f;
constexpr unsigned char despeckleSize = 3;

/// Distance of pixel (r, c) from the image centre, in sides.
double radiusOf(int side, int r, int c)
{
    const double centre = (side - 1) / 2.0;
    return std::hypot(r - centre, c - centre) / side;
}

/// The statuses before the stroke (keep disc, unassigned elsewhere) and the stroke's mask.
struct Layout
{
    int side;
    std::vector<std::uint8_t> statuses;
    std::vector<std::uint8_t> stroke;

    explicit Layout(int side)
        : side(side), statuses(std::size_t(side) * side), stroke(std::size_t(side) * side)
    {
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) {
                const double radius = radiusOf(side, r, c);
                const std::size_t i = std::size_t(r) * side + c;
                statuses[i] = radius <= objectRadius ? keep : unassigned;
                stroke[i] = radius >= strokeInner && radius <= strokeOuter;
            }
    }
};

/// A session state after the stroke, with its maps, and copies to restore it from.
struct MarkingScene
{
    Layout layout;
    tessel::utility::RgbaArray rgba;
    classification::SessionState state;
    ByteArray status;
    classification::BlendMaps maps;
    ByteArray strokedStatus;
    ByteArray strokedSelection;
    tessel::utility::Rect strokedBox;

    explicit MarkingScene(int side)
        : layout(side), rgba(side, side), state(rgba), status(side, side)
    {
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c)
                status(r, c) = layout.statuses[std::size_t(r) * side + c];
        makeMaps(side);
        strokeExactly();
        strokedStatus.resize(status.shape());
        strokedStatus = status;
        strokedSelection.resize(state.selectionArray.shape());
        strokedSelection = state.selectionArray;
        strokedBox = state.selectionBox;
    }

    void makeMaps(int side)
    {
        maps.gradient.resize(side + 4, side + 4);
        maps.gradient.reindexSelf(Index2(-2, -2));
        for (int r = -2; r < side + 2; ++r)
            for (int c = -2; c < side + 2; ++c) {
                const bool onEdge = std::fabs(radiusOf(side, r, c) - valleyRadius) * side < 1.5;
                maps.gradient(r, c)
                    = tessel::utility::Pixel3(0, onEdge ? edgeValley : plateauValley, edgeWidth);
            }
        maps.edgeWidth.resize(side, side);
        maps.edgeWidth = edgeWidth;
        maps.byteScale = 20.0f;
        maps.imageTol = 2.0f;
    }

    /// What an exact delete stroke leaves: selection parameters, bytes and box, written statuses.
    void strokeExactly()
    {
        const classification::SelectMasks masks = classification::selectMasks(del, 0);
        state.selection = {del, 0, masks.toMask, allClasses, masks.fromMask};
        state.selectionBox = tessel::utility::emptyRect();
        const int side = layout.side;
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) {
                unsigned char &byte = state.selectionArray(r, c);
                byte = 0;
                if (layout.stroke[std::size_t(r) * side + c]
                    && classification::matchesStatus(status(r, c), allClasses, masks.fromMask)) {
                    byte = classification::newStatus(status(r, c), del, masks.toMask);
                    tessel::utility::includePoint(state.selectionBox, Index2(r, c));
                }
            }
        state.undoStack.beginGroup();
        classification::applySelection(state, status, masks.toMask);
    }

    void restore()
    {
        status = strokedStatus;
        state.selectionArray = strokedSelection;
        state.selectionBox = strokedBox;
        state.undoStack.clearUndo();
        state.undoStack.beginGroup();
        state.dirty.take();
    }
};

void BM_AutoBlendAfterStroke(benchmark::State &bench)
{
    MarkingScene scene(int(bench.range(0)));
    for (auto _ : bench) {
        bench.PauseTiming();
        scene.restore();
        bench.ResumeTiming();
        classification::AutoBlend::mark(scene.state, scene.status, scene.maps, blendWidth,
                                        tessel::utility::ProgressScope());
    }
    bench.counters["pixels"] = double(bench.range(0)) * double(bench.range(0));
}

/// Library, status image and session over the layout, marked analysed.
struct EngineScene
{
    Layout layout;
    std::vector<std::uint8_t> rgba;
    NyLibrary *library = nullptr;
    NyImage *image = nullptr;
    NySession *session = nullptr;

    explicit EngineScene(int side) : layout(side), rgba(std::size_t(side) * side * 4, 255)
    {
        const NyImage record {side, side, 4 * side, NyFormatRgba8, rgba.data()};
        library = NyInit();
        image = NyNewStatusImage(library, record);
        session = NyBeginSession(library, record);
        session->analysed = 1;
        NyMaskRect source {0, 0,
                           NyImage {side, side, side, NyFormatStatus, layout.statuses.data()}};
        NySetStatus(session, image, &source);
        NyClearUndoRedo(session);
    }
    ~EngineScene() { NyFinish(library); }

    bool stroke()
    {
        const int side = layout.side;
        NyBeginUndoStep(session);
        NyMaskRect rect {0, 0, NyImage {side, side, side, NyFormatStatus, layout.stroke.data()}};
        return NySelect(session, 0, image, &rect, del, allClasses, 0.0f, nullptr) == NyOk
            && NyAutoComplexAlt(session, image, blendWidth, nullptr) == NyOk
            && NyDespeckleSelection(session, image, despeckleSize) == NyOk;
    }
};

void BM_WholeStrokeThroughTheEntries(benchmark::State &bench)
{
    EngineScene scene(int(bench.range(0)));
    for (auto _ : bench) {
        if (!scene.stroke())
            bench.SkipWithError("an entry point failed");
        bench.PauseTiming();
        NyUndo(scene.session);
        bench.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_AutoBlendAfterStroke)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeStrokeThroughTheEntries)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
