#include "engine/interface/RegionVote.h"

#include "engine/classification/Bands.h"
#include "engine/classification/WorkerPool.h"
#include "engine/interface/FaultInjection.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace classification {

using tessel::utility::IntArray;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

namespace {

/// The partition's label for a cell it does not know or did not flood; such pixels take no part
/// in the vote.
constexpr int unknownLabel = -1;

/// Dense indices 0 .. size() - 1 for the non-negative labels of a vote. A level's labels come
/// from one classification and form one run, so an offset from the smallest label present
/// serves; labels spread wider than there are pixels are ranked among the distinct ones instead,
/// so the index never outgrows the pixels.
class LabelIndex
{
public:
    explicit LabelIndex(const std::vector<int> &labels)
    {
        int lowest = std::numeric_limits<int>::max();
        int highest = -1;
        for (int label : labels)
            if (label >= 0) {
                lowest = std::min(lowest, label);
                highest = std::max(highest, label);
            }
        if (highest < 0)
            return;
        lowest_ = lowest;
        const std::size_t span = std::size_t(highest) - std::size_t(lowest) + 1;
        if (span <= labels.size()) {
            size_ = span;
            return;
        }
        for (int label : labels)
            if (label >= 0)
                distinct_.push_back(label);
        std::sort(distinct_.begin(), distinct_.end());
        distinct_.erase(std::unique(distinct_.begin(), distinct_.end()), distinct_.end());
        size_ = distinct_.size();
    }

    std::size_t size() const { return size_; }
    /// The index of a label of the list given at construction (not below 0).
    std::size_t operator()(int label) const
    {
        if (distinct_.empty())
            return std::size_t(label - lowest_);
        return std::size_t(std::lower_bound(distinct_.begin(), distinct_.end(), label)
                           - distinct_.begin());
    }

private:
    int lowest_ = 0;
    std::size_t size_ = 0;
    std::vector<int> distinct_;
};

/// Rows per band of the writing pass.
constexpr int kAssignBandRows = 64;
/// Regions per work item of the majority count.
constexpr int kVoteRegionBlock = 256;
/// Rows per band of the counting sort, unless the per-band region tables would outgrow the image.
constexpr int kVoteBandRows = 64;

/// The bands of rows of the counting sort. Every band keeps a table over all regions, so the
/// number of bands is bounded by the pixels per region: the tables together never take more
/// room than the image.
class VoteBands
{
public:
    VoteBands(const Rect &domain, int regionCount)
        : first_(domain.lbound(0)), last_(domain.ubound(0))
    {
        const long long rows = last_ - first_ + 1;
        const long long pixels = rows * (long long)(domain.ubound(1) - domain.lbound(1) + 1);
        const long long byRows = (rows + kVoteBandRows - 1) / kVoteBandRows;
        const long long bySize = std::max(1LL, pixels / std::max(1LL, (long long)regionCount));
        count_ = int(std::max(1LL, std::min(byRows, bySize)));
        rowsPerBand_ = int((rows + count_ - 1) / count_);
        count_ = int((rows + rowsPerBand_ - 1) / rowsPerBand_);
    }

    int count() const { return count_; }
    int begin(int band) const { return first_ + band * rowsPerBand_; }
    int end(int band) const { return std::min(last_ + 1, begin(band) + rowsPerBand_); }

    /// Calls taken(band) in band order under the pool's mutex (it may report progress and throw
    /// NyExCancel) and work(band) on the pool; with one band, both on the calling thread.
    template<class Taken, class Work> void run(Taken taken, Work work) const
    {
        if (count_ == 1) {
            taken(0);
            work(0);
            return;
        }
        runInBands(
            0, count_ - 1, 1, [&](int band, int) { taken(band); },
            [&](int band, int) { work(band); });
    }

private:
    int first_;
    int last_;
    int count_ = 1;
    int rowsPerBand_ = 1;
};

} // namespace

void voteRegionMajorities(const IntArray &regions, int regionCount, IntArray &levelLabels,
                          ProgressScope scope)
{
    const Rect domain = tessel::utility::domainOf(levelLabels);
    const int rows = domain.ubound(0) - domain.lbound(0) + 1;
    if (rows <= 0 || domain.ubound(1) < domain.lbound(1))
        return;
    const auto regionOf = [&](int r, int c) {
        const int region = regions(r, c);
        return region >= 0 && region < regionCount ? region : -1;
    };

    // Each region's best label changes only when a count becomes strictly greater, so ties keep
    // the label that reached the count first in raster order. Pixels are grouped by region (a
    // stable counting sort keeps raster order inside each region), so one small count table
    // serves every region in turn. Bands of rows count and sort on the worker pool: within a
    // region, each band's pixels follow those of the bands above it, as one pass would put them.
    ProgressScope vote = scope.subScope(0.7f);
    const VoteBands bands(domain, regionCount);

    // 1. Every band counts its pixels per region.
    std::vector<std::vector<int>> bandPlaces(std::size_t(bands.count()));
    bands.run([](int) {},
              [&](int band) {
                  std::vector<int> &counts = bandPlaces[std::size_t(band)];
                  counts.assign(std::size_t(regionCount), 0);
                  for (int r = bands.begin(band); r < bands.end(band); ++r)
                      for (int c = domain.lbound(1); c <= domain.ubound(1); ++c) {
                          const int region = regionOf(r, c);
                          if (region >= 0)
                              ++counts[std::size_t(region)];
                      }
              });

    // 2. Where each region's pixels start, and within the region each band's.
    std::vector<int> regionStart(std::size_t(regionCount) + 1, 0);
    int total = 0;
    for (int region = 0; region < regionCount; ++region) {
        regionStart[std::size_t(region)] = total;
        for (std::vector<int> &places : bandPlaces) {
            const int count = places[std::size_t(region)];
            places[std::size_t(region)] = total;
            total += count;
        }
    }
    regionStart[std::size_t(regionCount)] = total;

    // 3. Every band writes its pixels' level labels into its places.
    nymask::FaultInjection::noteAllocation();
    std::vector<int> pixelLabels(static_cast<std::size_t>(total));
    bands.run(
        [&](int band) {
            for (int r = bands.begin(band); r < bands.end(band); ++r)
                if ((r & 0xff) == 0)
                    vote.report(0.5f * float(r - domain.lbound(0)) / float(rows));
        },
        [&](int band) {
            std::vector<int> &next = bandPlaces[std::size_t(band)];
            for (int r = bands.begin(band); r < bands.end(band); ++r)
                for (int c = domain.lbound(1); c <= domain.ubound(1); ++c) {
                    const int region = regionOf(r, c);
                    if (region >= 0)
                        pixelLabels[std::size_t(next[std::size_t(region)]++)] = levelLabels(r, c);
                }
        });
    bandPlaces.clear();

    // 4. Every region's majority, regions in blocks on the pool with a count table per worker.
    //    Partition labels are counted by their dense index among the labels present, so the table
    //    follows the image, not the running label total of the session.
    const LabelIndex index(pixelLabels);
    std::vector<int> majority(std::size_t(regionCount), unknownLabel);
    WorkerPool pool;
    std::vector<std::vector<int>> workerCounts(std::size_t(pool.threadCount()));
    for (std::vector<int> &counts : workerCounts)
        counts.assign(index.size(), 0);
    int nextRegion = 0;
    pool.runPerWorker<std::pair<int, int>>(
        [&](std::pair<int, int> &block) {
            if (nextRegion >= regionCount)
                return false;
            block.first = nextRegion;
            nextRegion = std::min(regionCount, nextRegion + kVoteRegionBlock);
            block.second = nextRegion;
            return true;
        },
        [&](const std::pair<int, int> &block, int worker) {
            std::vector<int> &counts = workerCounts[std::size_t(worker)];
            for (int region = block.first; region < block.second; ++region) {
                const int begin = regionStart[std::size_t(region)];
                const int end = regionStart[std::size_t(region) + 1];
                int best = unknownLabel;
                int bestCount = 0;
                for (int i = begin; i < end; ++i) {
                    const int label = pixelLabels[std::size_t(i)];
                    if (label < 0)
                        continue;
                    const int count = ++counts[index(label)];
                    if (count > bestCount) {
                        bestCount = count;
                        best = label;
                    }
                }
                for (int i = begin; i < end; ++i)
                    if (pixelLabels[std::size_t(i)] >= 0)
                        counts[index(pixelLabels[std::size_t(i)])] = 0;
                majority[std::size_t(region)] = best;
            }
        });
    vote.report(1.0f);

    // 5. Every pixel of a region with a majority takes it.
    ProgressScope assign = scope.subScope(1.0f);
    runInBands(
        domain.lbound(0), domain.ubound(0), kAssignBandRows,
        [&](int begin, int end) {
            for (int r = begin; r < end; ++r)
                if ((r & 0x1ff) == 0)
                    assign.report(float(r - domain.lbound(0)) / float(rows));
        },
        [&](int begin, int end) {
            for (int r = begin; r < end; ++r)
                for (int c = domain.lbound(1); c <= domain.ubound(1); ++c) {
                    const int region = regionOf(r, c);
                    if (region >= 0 && majority[std::size_t(region)] != unknownLabel)
                        levelLabels(r, c) = majority[std::size_t(region)];
                }
        });
}

} // namespace classification
