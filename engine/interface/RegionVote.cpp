#include "engine/interface/RegionVote.h"

#include "engine/interface/FaultInjection.h"

#include <algorithm>
#include <limits>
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

} // namespace

void voteRegionMajorities(const IntArray &regions, int regionCount, IntArray &levelLabels,
                          ProgressScope scope)
{
    const Rect domain = tessel::utility::domainOf(levelLabels);
    const int rows = domain.ubound(0) - domain.lbound(0) + 1;

    // Each region's best label changes only when a count becomes strictly greater, so ties keep
    // the label that reached the count first in raster order. Pixels are grouped by region (a
    // stable counting sort keeps raster order inside each region), so one small count table
    // serves every region in turn.
    ProgressScope vote = scope.subScope(0.7f);
    std::vector<int> regionStart(std::size_t(regionCount) + 1, 0);
    for (int r = domain.lbound(0); r <= domain.ubound(0); ++r)
        for (int c = domain.lbound(1); c <= domain.ubound(1); ++c) {
            const int region = regions(r, c);
            if (region >= 0 && region < regionCount)
                ++regionStart[std::size_t(region) + 1];
        }
    for (std::size_t i = 1; i < regionStart.size(); ++i)
        regionStart[i] += regionStart[i - 1];
    nymask::FaultInjection::noteAllocation();
    std::vector<int> pixelLabels(std::size_t(regionStart.back()));
    std::vector<int> fill(regionStart.begin(), regionStart.end() - 1);
    for (int r = domain.lbound(0); r <= domain.ubound(0); ++r) {
        if ((r & 0xff) == 0)
            vote.report(0.5f * float(r - domain.lbound(0)) / float(rows));
        for (int c = domain.lbound(1); c <= domain.ubound(1); ++c) {
            const int region = regions(r, c);
            if (region >= 0 && region < regionCount)
                pixelLabels[std::size_t(fill[std::size_t(region)]++)] = levelLabels(r, c);
        }
    }

    // Partition labels are counted by their dense index among the labels present, so the table
    // follows the image, not the running label total of the session.
    const LabelIndex index(pixelLabels);
    std::vector<int> majority(std::size_t(regionCount), unknownLabel);
    std::vector<int> counts(index.size(), 0);
    for (int region = 0; region < regionCount; ++region) {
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
    vote.report(1.0f);

    ProgressScope assign = scope.subScope(1.0f);
    for (int r = domain.lbound(0); r <= domain.ubound(0); ++r) {
        if ((r & 0x1ff) == 0)
            assign.report(float(r - domain.lbound(0)) / float(rows));
        for (int c = domain.lbound(1); c <= domain.ubound(1); ++c) {
            const int region = regions(r, c);
            if (region >= 0 && region < regionCount
                && majority[std::size_t(region)] != unknownLabel)
                levelLabels(r, c) = majority[std::size_t(region)];
        }
    }
}

} // namespace classification
