/*
 * Builds the six-channel feature image by sizing the output to the input's domain, binding one
 * Rancour filter to both, and splitting the work into jobs of one channel over one band of rows. A
 * dispenser lambda hands the jobs out in list order and reports progress; each worker filters its
 * band of one channel into an opening and a closing component. The shared counter `next` is only
 * touched by the dispenser, which the pool calls under its mutex.
 */
#include "engine/classification/FeaturePass.h"

#include "engine/classification/WorkerPool.h"

#include <algorithm>
#include <vector>

namespace classification {

using tessel::utility::Pixel6Array;
using tessel::utility::ProgressScope;
using tessel::utility::RgbaArray;

namespace {

constexpr int kChannelJobs = 3;

/// Job j filters channel {2, 1, 0}[j] into components j (opening) and j + 3 (closing).
constexpr int kChannelOfJob[kChannelJobs] = {2, 1, 0};

struct Job
{
    int index;
    int firstRow;
    int lastRow;
};

/// Jobs 2, 1, 0, each as consecutive bands of rows from the top.
std::vector<Job> makeJobs(int firstRow, int lastRow)
{
    std::vector<Job> jobs;
    for (int index = kChannelJobs - 1; index >= 0; --index) {
        // The row counter is long long so that stepping past a last row near INT_MAX stays
        // defined.
        for (long long row = firstRow; row <= lastRow; row += FeaturePass::kBandRows) {
            const long long bandEnd
                = std::min<long long>(row + FeaturePass::kBandRows - 1, lastRow);
            // For rows 0 .. 100 and 64-row bands: bands 0 .. 63 and 64 .. 100, repeated for each
            // job index.
            jobs.push_back(Job {index, int(row), int(bandEnd)});
        }
    }
    return jobs;
}

} // namespace

Pixel6Array FeaturePass::run(const RgbaArray &image, const Parameters &parameters,
                             ProgressScope scope)
{
    Pixel6Array features;
    tessel::utility::resizeTo(features, tessel::utility::domainOf(image));
    Rancour filters(image, features, parameters);
    // An empty image returns the empty, resized feature image without starting the pool.
    if (image.numElements() == 0)
        return features;

    const std::vector<Job> jobs = makeJobs(image.lbound(0), image.ubound(0));
    std::size_t next = 0;
    WorkerPool pool;
    pool.run<Job>(
        [&](Job &job) {
            if (next == jobs.size())
                return false;
            // Reports the share of jobs handed out before this one: with 6 jobs, 0, 1/6, ..., 5/6.
            scope.report(float(next) / float(jobs.size()));
            job = jobs[next++];
            return true;
        },
        [&filters](const Job &job) {
            // Job 0 filters channel 2 into components 0 and 3.
            filters.filterChannel(kChannelOfJob[job.index], job.index, job.index + kChannelJobs,
                                  job.firstRow, job.lastRow, ProgressScope());
        });
    return features;
}

} // namespace classification
