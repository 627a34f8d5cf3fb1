#pragma once

#include "engine/classification/WorkerPool.h"

#include <algorithm>
#include <utility>

namespace classification {

/// Runs work(begin, end) for consecutive bands [begin, end) of `bandSize` indices each (the last
/// may be shorter) that together cover first .. last, on a WorkerPool with one thread per
/// processor (platform::ProcessorCount); when a worker thread cannot be started the calling thread
/// works in its place, so the run never fails for want of threads. taken(begin, end) runs as each
/// band is handed out, in index order under the pool's mutex, so it may report progress in order
/// and may throw NyExCancel. Nothing runs when last < first.
///
/// Called from one thread; returns once every worker has joined, and throws as WorkerPool::run
/// does. The result does not depend on the number of workers as long as every band writes only
/// its own part of the result.
template<class Taken, class Work>
void runInBands(int first, int last, int bandSize, Taken taken, Work work)
{
    long long next = first;
    WorkerPool pool(0, WorkerPool::StartFailure::CallerWorks);
    pool.run<std::pair<int, int>>(
        [&](std::pair<int, int> &band) {
            if (next > last)
                return false;
            band.first = int(next);
            next = std::min<long long>(next + std::max(bandSize, 1), (long long)last + 1);
            band.second = int(next);
            taken(band.first, band.second);
            return true;
        },
        [&work](const std::pair<int, int> &band) { work(band.first, band.second); });
}

} // namespace classification
