/*
 * Dispenses a region in bands of rowsPerBlock_ rows from its top, reporting progress before each
 * band; reset() must come first.
 */
#include "engine/classification/GradientBlocks.h"

namespace classification {

using tessel::utility::Index2;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

GradientBlocks::GradientBlocks() = default;

void GradientBlocks::reset(const Rect &region, ProgressScope scope)
{
    regionStart_ = region.lbound();
    regionEnd_ = region.ubound();
    nextRow_ = region.lbound(0);
    nextColumn_ = region.lbound(1);
    scope_ = scope;
}

bool GradientBlocks::nextGradientBlock(Block &block)
{
    block = Block();
    if (nextRow_ > regionEnd_(0))
        return false;
    const int start = int(nextRow_);

    const long long span = static_cast<long long>(regionEnd_(0)) - regionStart_(0);
    // For rows 0 .. 128: start 0 reports 0, start 64 reports 0.5, start 128 reports 1.
    const float rowsLeft
        = span == 0 ? 0.0f : float(static_cast<long long>(regionEnd_(0)) - start) / float(span);
    if (scope_.sink())
        scope_.report(1.0f - rowsLeft);

    nextRow_ += rowsPerBlock_;
    // Clamped to the last row, which as a half-open upper bound is never computed: rows 0 .. 100
    // give [0, 64) and [64, 100).
    const int endRow = nextRow_ > regionEnd_(0) ? regionEnd_(0) : int(nextRow_);
    block.lower = Index2(start, nextColumn_);
    block.upper = Index2(endRow, regionEnd_(1));
    return true;
}

} // namespace classification
