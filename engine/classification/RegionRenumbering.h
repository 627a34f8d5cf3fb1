#pragma once

#include "engine/interface/ArrayUtility.h"
#include "engine/interface/ProgressScope.h"

namespace classification {

/// Writes `value` into every element of `array` outside `domain` (the rows above and below the
/// domain and the columns left and right of it). Elements inside the domain are untouched; an
/// empty domain means the whole array.
void fillOutsideDomain(tessel::utility::IntArray array, const tessel::utility::Rect &domain,
                       int value);

/// Visits every pixel p of `domain` in reverse raster order (rows from the last to the first and,
/// in each row, columns from the last to the first) and calls pairOperation(p, p + (0, 1)) and then
/// pairOperation(p, p + (1, 0)) with tessel::utility::Index2 arguments. The second pixel of a pair
/// may lie one row or column beyond the domain: the operation's arrays must cover it.
///
/// When `progress` is not null and the domain contains row 0, it reports (1 - x) from + x to with
/// x = hi.row / (hi.row - lo.row + 1) once row 0 is finished, and at no other time (a report may
/// throw NyExCancel). Runs on the calling thread.
template<class PairOperation>
void scanNeighbourPairs(const tessel::utility::Rect &domain, PairOperation &&pairOperation,
                        tessel::utility::ProgressScope *progress, float from, float to)
{
    using tessel::utility::Index2;
    for (int row = domain.ubound(0); row >= domain.lbound(0); --row) {
        for (int col = domain.ubound(1); col >= domain.lbound(1); --col) {
            const Index2 p(row, col);
            pairOperation(p, Index2(row, col + 1));
            pairOperation(p, Index2(row + 1, col));
        }
        if (row == 0 && progress) {
            const float x = float(domain.ubound(0))
                / float(double(domain.ubound(0)) - domain.lbound(0) + 1.0);
            progress->report((1.0f - x) * from + x * to);
        }
    }
}

/// Labels the 4-connected components of equal values of `values` over `domain`, writing into
/// `labels` over the same domain the numbers counter, counter + 1, ... in the raster order of each
/// component's first pixel; `counter` ends at its start value plus the number of components.
/// Pixels that touch only diagonally belong to different components. Elements of `labels` outside
/// the domain are not written, and no value outside the domain joins a component.
///
/// Both arrays must cover the domain (std::out_of_range otherwise, nothing written) and must not
/// share storage; std::bad_alloc when memory runs out. Bands of rows are labelled on the worker
/// pool and then joined; the numbers do not depend on the number of threads. Call it from one
/// thread.
void labelComponents(tessel::utility::IntArray labels, const tessel::utility::IntArray &values,
                     const tessel::utility::Rect &domain, int &counter);

} // namespace classification
