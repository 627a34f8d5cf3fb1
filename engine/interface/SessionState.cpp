#include "engine/interface/SessionState.h"

#include "engine/classification/FeaturePass.h"
#include "engine/classification/RegionEvaluation.h"
#include "engine/interface/FaultInjection.h"
#include "engine/interface/NumericConversion.h"
#include "engine/interface/Variables.h"

#include <algorithm>
#include <vector>

namespace classification {

using tessel::utility::Index2;
using tessel::utility::IntArray;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

namespace {

// The selection arrays carry a one-pixel frame so that neighbour walks need no bounds tests.
const Rect oneFrame(Index2(0, 0), Index2(1, 1));
constexpr unsigned char frameValue = 1;

} // namespace

SessionState::SessionState(const tessel::utility::RgbaArray &rgba)
    : image(rgba)
    , domain_(Index2(0, 0), Index2(rgba.extent(0) - 1, rgba.extent(1) - 1))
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
    colourClasses.classify(scope.subScope(0.3f));

    const int labelRuns = segmentation.stageRunCount(Segmentation<6, 0>::Stage::Labels);
    segmentation.update(scope.subScope(0.9f));
    // Region evaluation rewrites the watershed labels in place, so it runs only on labels the
    // update has just made; otherwise the fine labels already hold the regions.
    const bool freshLabels =
        segmentation.stageRunCount(Segmentation<6, 0>::Stage::Labels) != labelRuns;
    if (regionsInUse() && freshLabels && segmentation.labelCount() >= 0) {
        const int regions = evaluateRegions(segmentation.watershedLabels(), segmentation.domain(),
                                            segmentation.labelCount());
        segmentation.setLabelCount(regions);
    }
    applyPartition(scope.subScope(1.0f));
}

void SessionState::computeFeatures(ProgressScope scope)
{
    if (featureState == 2) {
        scope.report(1.0f);
        return;
    }
    const FeaturePass::Parameters parameters{texture, maxBits, tPercent};
    tessel::utility::Pixel6Array features = FeaturePass::run(image, parameters, scope);
    segmentation.setInput(features);
    colourClasses.reset(features);
    featureState = 2;
}

void SessionState::applyPartition(ProgressScope scope)
{
    const Rect labelDomain = tessel::utility::domainOf(levelLabels);
    if (levelLabels.size() == 0 || blitz::any(labelDomain.lbound() != domain_.lbound())
        || blitz::any(labelDomain.ubound() != domain_.ubound())) {
        nymask::FaultInjection::noteAllocation();
        const Rect twoFrame(Index2(0, 0), Index2(2, 2));
        tessel::utility::resizeTo(levelLabelStore, tessel::utility::rebaseDomain(twoFrame, domain_));
        levelLabelStore = 0;
        levelLabels.reference(tessel::utility::subarrayKeepingIndices(levelLabelStore, domain_));
    }
    levelLabelCount =
        colourClasses.partition(std::max(sessionLevel, 0), levelLabels, scope.subScope(0.3f));
    if (regionsInUse() && segmentation.labelCount() > 0)
        voteRegionMajorities(scope);
    scope.report(1.0f);
}

void SessionState::voteRegionMajorities(ProgressScope scope)
{
    const IntArray &regions = segmentation.fineLabels();
    const int regionCount = segmentation.labelCount();
    const int rows = domain_.ubound(0) - domain_.lbound(0) + 1;

    // Each region's best label changes only when a count becomes strictly greater, so ties keep
    // the label that reached the count first in raster order. Pixels are grouped by region (a
    // stable counting sort keeps raster order inside each region), so one small count table
    // serves every region in turn.
    ProgressScope vote = scope.subScope(0.7f);
    std::vector<int> regionStart(std::size_t(regionCount) + 1, 0);
    for (int r = domain_.lbound(0); r <= domain_.ubound(0); ++r)
        for (int c = domain_.lbound(1); c <= domain_.ubound(1); ++c) {
            const int region = regions(r, c);
            if (region >= 0 && region < regionCount)
                ++regionStart[std::size_t(region) + 1];
        }
    for (std::size_t i = 1; i < regionStart.size(); ++i)
        regionStart[i] += regionStart[i - 1];
    nymask::FaultInjection::noteAllocation();
    std::vector<int> pixelLabels(std::size_t(regionStart.back()));
    std::vector<int> fill(regionStart.begin(), regionStart.end() - 1);
    for (int r = domain_.lbound(0); r <= domain_.ubound(0); ++r) {
        if ((r & 0xff) == 0)
            vote.report(0.5f * float(r - domain_.lbound(0)) / float(rows));
        for (int c = domain_.lbound(1); c <= domain_.ubound(1); ++c) {
            const int region = regions(r, c);
            if (region >= 0 && region < regionCount)
                pixelLabels[std::size_t(fill[std::size_t(region)]++)] = levelLabels(r, c);
        }
    }

    std::vector<int> majority(std::size_t(regionCount), 0);
    std::vector<int> counts(std::size_t(std::max(levelLabelCount, 1)), 0);
    for (int region = 0; region < regionCount; ++region) {
        const int begin = regionStart[std::size_t(region)];
        const int end = regionStart[std::size_t(region) + 1];
        int best = -1;
        int bestCount = 0;
        for (int i = begin; i < end; ++i) {
            const int label = pixelLabels[std::size_t(i)];
            if (std::size_t(label) >= counts.size())
                counts.resize(std::size_t(label) + 1, 0);
            const int count = ++counts[std::size_t(label)];
            if (count > bestCount) {
                bestCount = count;
                best = label;
            }
        }
        for (int i = begin; i < end; ++i)
            counts[std::size_t(pixelLabels[std::size_t(i)])] = 0;
        majority[std::size_t(region)] = best;
    }
    vote.report(1.0f);

    ProgressScope assign = scope.subScope(1.0f);
    for (int r = domain_.lbound(0); r <= domain_.ubound(0); ++r) {
        if ((r & 0x1ff) == 0)
            assign.report(float(r - domain_.lbound(0)) / float(rows));
        for (int c = domain_.lbound(1); c <= domain_.ubound(1); ++c) {
            const int region = regions(r, c);
            if (region >= 0 && region < regionCount)
                levelLabels(r, c) = majority[std::size_t(region)];
        }
    }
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
