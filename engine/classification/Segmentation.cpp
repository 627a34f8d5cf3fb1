/*
 * Runs the segmentation's update. It first checks that the feature image covers the domain, then
 * runs the five stages in order. StageScopes gives each stage the next consecutive slice of the
 * caller's progress range. Each stage is told whether an earlier stage recomputed, and each
 * recomputing stage is counted in stageRuns_. On success every cached record takes the present
 * parameters. On any exception all records return to the default record, so the next update
 * recomputes everything, and the exception is rethrown.
 */
#include "engine/classification/Segmentation.h"

#include <stdexcept>

namespace classification {

using tessel::utility::Pixel6Array;
using tessel::utility::ProgressScope;

namespace {

/// Where a stage's share of the update ends, as the weights (1 - f, f) of the update's lo and hi.
/// They are single-precision constants, so the edge-width stage ends at 3.1 / 7 = 0.44285715.
struct StageEnd
{
    float loWeight;
    float hiWeight;
};

// A stage ends at loWeight * lo + hiWeight * hi of the update scope. With lo 0 and hi 1 the ends
// are 0.143, 0.286, 0.429, 0.443 and 1, so the edge-width stage gets only 0.1 / 7 of the range and
// labelling gets 3.9 / 7.
constexpr StageEnd kStageEnds[Segmentation<6, 0>::kStageCount] = {
    {float(6.0 / 7.0), float(1.0 / 7.0)}, // histograms
    {float(5.0 / 7.0), float(2.0 / 7.0)}, // hills
    {float(4.0 / 7.0), float(3.0 / 7.0)}, // gradient
    {float(3.9 / 7.0), float(3.1 / 7.0)}, // edge width
    {0.0f, 1.0f}, // labels
};

/// Hands out the consecutive progress ranges of the stages: each starts where the previous ended,
/// the first at the update scope's present position.
class StageScopes
{
public:
    // The first stage starts at the scope's present position rather than at its lo. whole_ is a
    // reference, so the scope must outlive this object.
    explicit StageScopes(const ProgressScope &whole)
        : whole_(whole), start_(whole.at(whole.current()))
    {
    }

    ProgressScope next()
    {
        // index_ is not checked against the table, so next() may be called at most kStageCount
        // times.
        const StageEnd &end = kStageEnds[index_++];
        const float stop = end.loWeight * whole_.lo() + end.hiWeight * whole_.hi();
        ProgressScope stage(whole_.sink(), start_, stop);
        start_ = stop;
        return stage;
    }

private:
    const ProgressScope &whole_;
    float start_;
    int index_ = 0;
};

// An empty domain always passes. After releaseInput() the domain stays while the features are
// freed, so this check fails and update() throws std::logic_error.
bool coversDomain(const Pixel6Array &features, const tessel::utility::Rect &domain)
{
    if (tessel::utility::isEmpty(domain))
        return true;
    return features.lbound(0) <= domain.lbound(0) && features.lbound(1) <= domain.lbound(1)
        && features.ubound(0) >= domain.ubound(0) && features.ubound(1) >= domain.ubound(1);
}

} // namespace

bool Segmentation<6, 0>::Parameters::operator==(const Parameters &other) const
{
    return colourBits == other.colourBits && reserved2 == other.reserved2
        && reserved3 == other.reserved3 && featureTol == other.featureTol
        && imageTol == other.imageTol && focus == other.focus && reserved7 == other.reserved7
        && interpolation == other.interpolation && resolution == other.resolution
        && overlap == other.overlap && histogramMode == other.histogramMode
        && inFocusEdgeWidth == other.inFocusEdgeWidth && blendMode == other.blendMode
        && fgSampling == other.fgSampling && bgSampling == other.bgSampling;
}

// The upper bounds lie below the lower ones, which makes the starting domain empty.
Segmentation<6, 0>::Segmentation()
    : domain_(tessel::utility::Index2(0, 0), tessel::utility::Index2(-1, -1))
{
    levelFlags_.fill(1);
}

Segmentation<6, 0>::~Segmentation() = default;

void Segmentation<6, 0>::setInput(Pixel6Array features)
{
    features_.reference(features);
    domain_ = tessel::utility::domainOf(features_);
    resetLevelStates();
}

void Segmentation<6, 0>::releaseInput()
{
    features_.free();
}

void Segmentation<6, 0>::resetLevelStates()
{
    cached_.fill(Parameters());
}

bool Segmentation<6, 0>::update(ProgressScope scope)
{
    try {
        if (!coversDomain(features_, domain_))
            throw std::logic_error("Segmentation: update without a feature image");
        StageScopes stages(scope);
        // Each stage call is made before its result is ORed in, so no stage is skipped by
        // short-circuiting.
        bool changed = counted(Stage::Histograms, updateHistograms(stages.next()));
        const bool hills = counted(Stage::Hills, watershedFirstAll(changed, stages.next()));
        changed = changed || hills;
        const bool gradient = counted(Stage::Gradient, updateGradient(changed, stages.next()));
        changed = changed || gradient;
        const bool edgeWidth = counted(Stage::EdgeWidth, updateEdgeWidth(changed, stages.next()));
        changed = changed || edgeWidth;
        const bool labels = counted(Stage::Labels, updateLabels(changed, stages.next()));
        changed = changed || labels;

        // The records are written only after all five stages have returned.
        for (int level = 0; level < kLevels; ++level)
            cached_[level] = parameters_;
        cached_[kUpdateRecord] = parameters_;
        return changed;
    } catch (...) {
        // Partly updated results must never pass for current ones.
        resetLevelStates();
        throw;
    }
}

bool Segmentation<6, 0>::counted(Stage stage, bool recomputed)
{
    if (recomputed)
        ++stageRuns_[static_cast<int>(stage)];
    return recomputed;
}

} // namespace classification
