#pragma once

#include "engine/interface/ArrayUtility.h"
#include "engine/interface/ProgressScope.h"

namespace classification {

/// Hands out the rows of a region to the gradient workers, kRowsPerBlock rows at a time, and
/// reports the stage's progress as it does.
///
/// Blocks are half-open: a worker computes the rows lower(0) .. upper(0) - 1 and the columns
/// lower(1) .. upper(1) - 1. The region's last row and last column are therefore never the
/// top-left pixel of a 2 x 2 block, which is what the gradient's cost array needs.
///
/// Threads: reset() runs before the workers start; nextGradientBlock() runs under the worker
/// pool's mutex, one caller at a time, so its reports never overlap.
class GradientBlocks
{
public:
    static constexpr int kRowsPerBlock = 64;

    /// A block of rows; the default one, lower (0, 0) and upper (-1, -1), is empty.
    struct Block
    {
        tessel::utility::Index2 lower {0, 0};
        tessel::utility::Index2 upper {-1, -1};
    };

    /// An empty region: nextGradientBlock() hands out nothing.
    GradientBlocks();

    /// Starts handing out `region` (inclusive corners) from its first row; progress goes to
    /// `scope` from its lo (nothing handed out yet) to its hi (the last block taken).
    void reset(const tessel::utility::Rect &region, tessel::utility::ProgressScope scope);

    /// Sets `block` to the next block of rows and returns true, or returns false (and the empty
    /// block) once every row has been handed out. Before a block is taken, the fraction of the
    /// region's rows already handed out goes to the scope's sink (when it has one), which may throw
    /// NyExCancel; the block is then not taken.
    bool nextGradientBlock(Block &block);

private:
    int rowsPerBlock_ = kRowsPerBlock;
    /// Row of the next block; wider than a row index so that stepping past a region that ends
    /// at the top of the int range stays defined.
    long long nextRow_ = 0;
    int nextColumn_ = 0;
    tessel::utility::Index2 regionEnd_ {-1, -1};
    tessel::utility::Index2 regionStart_ {0, 0};
    tessel::utility::ProgressScope scope_;
};

} // namespace classification
