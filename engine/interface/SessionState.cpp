#include "engine/interface/SessionState.h"

#include "engine/classification/BesideTask.h"
#include "engine/classification/FeaturePass.h"
#include "engine/classification/RegionEvaluation.h"
#include "engine/interface/FaultInjection.h"
#include "engine/interface/NumericConversion.h"
#include "engine/interface/NyExCancel.h"
#include "engine/interface/RegionVote.h"
#include "engine/interface/Variables.h"
#include "engine/interface/XuUI.h"
#include "platform/ProcessorCount.h"

#include <algorithm>
#include <atomic>
#include <string>

namespace classification {

using tessel::utility::Index2;
using tessel::utility::IntArray;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

namespace {

// The selection arrays carry a one-pixel frame so that neighbour walks need no bounds tests.
const Rect oneFrame(Index2(0, 0), Index2(1, 1));
constexpr unsigned char frameValue = 1;

/// The progress sink of work that runs beside the reporting thread: it passes nothing on to the
/// host, whose callback must not be called from two threads at once, and turns a stop request
/// into NyExCancel at the work's next report.
class StopRelay : public tessel::utility::XuUI
{
public:
    void requestStop() { stop_ = true; }
    void report(float, const std::string &) override
    {
        if (stop_.load())
            throw NyExCancel();
    }

private:
    std::atomic<bool> stop_ {false};
};

} // namespace

SessionState::SessionState(const tessel::utility::RgbaArray &rgba)
    : image(rgba), domain_(Index2(0, 0), Index2(rgba.extent(0) - 1, rgba.extent(1) - 1))
{
    nymask::FaultInjection::noteAllocation();
    tessel::utility::resizeTo(enlargedSelection, tessel::utility::rebaseDomain(oneFrame, domain_));
    enlargedSelection = 0;
    tessel::utility::fillOutsideByValue(enlargedSelection, domain_, frameValue);
    selectionArray.reference(tessel::utility::subarrayKeepingIndices(enlargedSelection, domain_));
}

SessionState::~SessionState() = default;

void SessionState::copyParameters(const nymask::Variables &variables)
{
    Segmentation<6, 0>::Parameters &p = segmentation.parameters();
    p.colourBits = variables.colourBits();
    p.featureTol = variables.featureTol();
    p.imageTol = variables.imageTol();
    p.focus = variables.focus();
    p.reserved7 = 0.0f;
    p.interpolation = variables.interpolation();
    p.resolution = tessel::utility::truncateToInt(variables.resolution());
    p.overlap = variables.overlap();
    p.histogramMode = 4;
    p.inFocusEdgeWidth = variables.inFocusEdgeWidth();
    p.blendMode = variables.blendMode();
    p.fgSampling = variables.fgSampling();
    p.bgSampling = variables.bgSampling();
    texture = variables.texture();
    tPercent = variables.texturePercent();
    maxBits = variables.maxBits();
}

void SessionState::invalidateFeatures()
{
    segmentation.releaseInput();
    featureState = 0;
}

void SessionState::runAnalysis(ProgressScope scope)
{
    computeFeatures(scope.subScope(0.1f));
    const int labelRuns = segmentation.stageRunCount(Segmentation<6, 0>::Stage::Labels);
    if (colourClasses.isClassified() || platform::ProcessorCount::get() < 2) {
        colourClasses.classify(scope.subScope(0.3f));
        segmentation.update(scope.subScope(0.9f));
    } else {
        classifyBesideSegmentation(scope.subScope(0.9f));
    }
    evaluateFreshRegions(labelRuns);
    applyPartition(sessionLevel == staleLevel ? 0 : sessionLevel, scope.subScope(1.0f));
}

void SessionState::classifyBesideSegmentation(ProgressScope scope)
{
    // The colour classification and the segmentation only read the feature image and each writes
    // only its own state, so the classification runs on a thread of its own while the
    // segmentation keeps the worker pool busy: its level-0 flood is sequential and would otherwise
    // hold up the whole analysis. The segmentation reports progress for both.
    StopRelay stopRelay;
    BesideTask classification(
        [this, &stopRelay] { colourClasses.classify(ProgressScope(&stopRelay, 0.0f, 1.0f)); });
    try {
        segmentation.update(scope);
    } catch (...) {
        // The segmentation's failure is the one to report; the classification only stops.
        stopRelay.requestStop();
        try {
            classification.join();
        } catch (...) {
        }
        throw;
    }
    classification.join();
}

void SessionState::evaluateFreshRegions(int labelRuns)
{
    // Region evaluation rewrites the watershed labels in place, so it runs only on labels the
    // update has just made; otherwise the fine labels already hold the regions.
    const bool freshLabels
        = segmentation.stageRunCount(Segmentation<6, 0>::Stage::Labels) != labelRuns;
    if (regionsInUse() && freshLabels && segmentation.labelCount() >= 0) {
        const int regions = evaluateRegions(segmentation.watershedLabels(), segmentation.domain(),
                                            segmentation.labelCount());
        segmentation.setLabelCount(regions);
    }
}

void SessionState::computeFeatures(ProgressScope scope)
{
    if (featureState == 2) {
        scope.report(1.0f);
        return;
    }
    const FeaturePass::Parameters parameters {texture, maxBits, tPercent};
    tessel::utility::Pixel6Array features = FeaturePass::run(image, parameters, scope);
    segmentation.setInput(features);
    colourClasses.reset(features);
    featureState = 2;
}

void SessionState::applyPartition(int level, ProgressScope scope)
{
    sessionLevel = staleLevel;
    const Rect labelDomain = tessel::utility::domainOf(levelLabels);
    if (levelLabels.size() == 0 || blitz::any(labelDomain.lbound() != domain_.lbound())
        || blitz::any(labelDomain.ubound() != domain_.ubound())) {
        nymask::FaultInjection::noteAllocation();
        const Rect twoFrame(Index2(0, 0), Index2(2, 2));
        tessel::utility::resizeTo(levelLabelStore,
                                  tessel::utility::rebaseDomain(twoFrame, domain_));
        levelLabelStore = 0;
        levelLabels.reference(tessel::utility::subarrayKeepingIndices(levelLabelStore, domain_));
    }
    levelLabelCount
        = colourClasses.partition(std::max(level, 0), levelLabels, scope.subScope(0.3f));
    if (regionsInUse() && segmentation.labelCount() > 0)
        voteRegionMajorities(segmentation.fineLabels(), segmentation.labelCount(), levelLabels,
                             scope);
    scope.report(1.0f);
    sessionLevel = level;
}

void SessionState::emptySelectionBox()
{
    selectionBox.lbound(0) = 1;
    selectionBox.ubound(0) = 0;
}

void SessionState::rollback()
{
    undoStack.rollback(dirty);
    emptySelectionBox();
}

} // namespace classification
