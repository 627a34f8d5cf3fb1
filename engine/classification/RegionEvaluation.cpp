#include "engine/classification/RegionEvaluation.h"

#include "engine/classification/Bands.h"
#include "engine/classification/RegionRenumbering.h"
#include "engine/interface/FaultInjection.h"

#include <atomic>
#include <cstddef>
#include <new>
#include <vector>

namespace classification {

using tessel::utility::Index2;
using tessel::utility::IntArray;
using tessel::utility::Rect;

namespace {

/// Rows per band of the shared-label pass.
constexpr int kSharedBandRows = 64;

const int edgeOffsets[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
const int diagonalOffsets[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

/// Per-label occurrence counts that reset themselves by stamp, so each boundary pixel counts
/// afresh without clearing the table.
class StampedCounter
{
public:
    explicit StampedCounter(int labelCount) : entries_(std::size_t(labelCount > 0 ? labelCount : 0))
    {
    }
    void nextPixel() { ++stamp_; }
    int add(int label)
    {
        if (std::size_t(label) >= entries_.size())
            entries_.resize(std::size_t(label) + 1);
        Entry &e = entries_[std::size_t(label)];
        if (e.stamp != stamp_) {
            e.stamp = stamp_;
            e.count = 0;
        }
        return ++e.count;
    }

private:
    struct Entry
    {
        long long stamp = 0;
        int count = 0;
    };
    std::vector<Entry> entries_;
    long long stamp_ = 0;
};

/// Keeps a label only where a 4-neighbour shares it; the others stay 0 in `kept`. This is what
/// merging every pair of 4-neighbours with equal labels gives, worked out per pixel so that bands
/// of rows can run on the worker pool: a neighbour outside the domain carries 0, which a pixel
/// matches only when its own label is 0, and then it keeps 0 either way.
void keepSharedLabels(const IntArray &labels, IntArray &kept, const Rect &domain)
{
    runInBands(
        domain.lbound(0), domain.ubound(0), kSharedBandRows, [](int, int) {},
        [&](int begin, int end) {
            for (int r = begin; r < end; ++r)
                for (int c = domain.lbound(1); c <= domain.ubound(1); ++c) {
                    const int label = labels(r, c);
                    if (labels(r - 1, c) == label || labels(r + 1, c) == label
                        || labels(r, c - 1) == label || labels(r, c + 1) == label)
                        kept(r, c) = label;
                }
        });
}

/// Rows per band of the search for the first ring of the growth into unassigned pixels.
constexpr int kGrowBandRows = 64;

/// Value of the elements outside the domain while unassigned pixels are grown into and numbered.
constexpr int kOutside = -2;

/// Value of a pixel queued for the next ring of the growth into unassigned pixels.
constexpr int kQueued = -3;

/// The label most frequent among the pixel's edge neighbours that carry one (1 or more), ties to
/// the label that reached the count first in the order up, left, right, down; `steps` holds the
/// offsets of those neighbours in that order. The pixel must have such a neighbour.
int mostFrequentEdgeLabel(const int *pixel, const std::ptrdiff_t (&steps)[4])
{
    int labels[4];
    int counts[4];
    int distinct = 0;
    int best = 0;
    int bestCount = 0;
    for (const std::ptrdiff_t step : steps) {
        const int label = pixel[step];
        if (label < 1)
            continue;
        int i = 0;
        while (i < distinct && labels[i] != label)
            ++i;
        if (i == distinct) {
            labels[distinct] = label;
            counts[distinct++] = 0;
        }
        if (++counts[i] > bestCount) {
            bestCount = counts[i];
            best = label;
        }
    }
    return best;
}

/// Whether the pixel is unassigned (-1) with a region (1 or more) on an edge; `steps` are the
/// offsets of its edge neighbours.
bool besideRegion(const int *pixel, const std::ptrdiff_t (&steps)[4])
{
    if (*pixel != -1)
        return false;
    for (const std::ptrdiff_t step : steps)
        if (pixel[step] >= 1)
            return true;
    return false;
}

/// The offsets from domain.lbound() of the unassigned pixels of `domain` beside a region, in raster
/// order. Bands of kGrowBandRows rows are searched on the worker pool; out of memory in any of them
/// is std::bad_alloc on the calling thread.
std::vector<std::ptrdiff_t> firstRing(IntArray &labels, const Rect &domain,
                                      const std::ptrdiff_t (&steps)[4])
{
    const int firstRow = domain.lbound(0);
    const int rows = domain.ubound(0) - firstRow + 1;
    const int *const origin = &labels(domain.lbound());
    std::vector<std::vector<std::ptrdiff_t>> bands(std::size_t((rows - 1) / kGrowBandRows + 1));
    std::atomic<bool> outOfMemory {false};
    runInBands(
        firstRow, domain.ubound(0), kGrowBandRows, [](int, int) {},
        [&](int begin, int end) {
            std::vector<std::ptrdiff_t> &own
                = bands[std::size_t((begin - firstRow) / kGrowBandRows)];
            try {
                for (int r = begin; r < end; ++r) {
                    const std::ptrdiff_t rowStart = &labels(r, domain.lbound(1)) - origin;
                    for (int c = 0; c <= domain.ubound(1) - domain.lbound(1); ++c)
                        if (besideRegion(origin + rowStart + c, steps))
                            own.push_back(rowStart + c);
                }
            } catch (const std::bad_alloc &) {
                outOfMemory = true;
            }
        });
    if (outOfMemory)
        throw std::bad_alloc();
    std::size_t total = 0;
    for (const auto &band : bands)
        total += band.size();
    std::vector<std::ptrdiff_t> ring;
    ring.reserve(total);
    for (const auto &band : bands)
        ring.insert(ring.end(), band.begin(), band.end());
    return ring;
}

} // namespace

void growIntoUnassigned(IntArray &labels, const Rect &domain)
{
    fillOutsideDomain(labels, domain, kOutside);
    if (tessel::utility::isEmpty(domain))
        return;
    int *const origin = &labels(domain.lbound());
    const std::ptrdiff_t rowStep = &labels(domain.lbound(0) + 1, domain.lbound(1)) - origin;
    const std::ptrdiff_t steps[4] = {-rowStep, -1, 1, rowStep};

    // 1. The first ring: unassigned pixels with a region on an edge.
    std::vector<std::ptrdiff_t> ring = firstRing(labels, domain, steps);
    for (const std::ptrdiff_t p : ring)
        origin[p] = kQueued;

    // 2. Ring by ring: every pixel of a ring takes its vote among the rings before it, and its
    //    unassigned edge neighbours form the next ring.
    std::vector<int> votes;
    std::vector<std::ptrdiff_t> next;
    while (!ring.empty()) {
        votes.resize(ring.size());
        for (std::size_t i = 0; i < ring.size(); ++i)
            votes[i] = mostFrequentEdgeLabel(origin + ring[i], steps);
        for (std::size_t i = 0; i < ring.size(); ++i)
            origin[ring[i]] = votes[i];
        next.clear();
        for (const std::ptrdiff_t p : ring)
            for (const std::ptrdiff_t step : steps)
                if (origin[p + step] == -1) {
                    origin[p + step] = kQueued;
                    next.push_back(p + step);
                }
        ring.swap(next);
    }
}

void fillUnlabelled(IntArray &labels, const Rect &domain, int labelCount)
{
    StampedCounter counter(labelCount);
    for (int r = domain.lbound(0); r <= domain.ubound(0); ++r)
        for (int c = domain.lbound(1); c <= domain.ubound(1); ++c) {
            if (labels(r, c) != 0)
                continue;
            counter.nextPixel();
            int best = 0;
            bool stopped = false;
            for (int i = 0; i < 4 && !stopped; ++i) {
                int &q = labels(r + edgeOffsets[i][0], c + edgeOffsets[i][1]);
                if (q < 1) {
                    // Beside another boundary pixel or the outside: this pixel and its remaining
                    // boundary neighbours become -1.
                    q = -1;
                    labels(r, c) = -1;
                    for (int j = i + 1; j < 4; ++j) {
                        int &rest = labels(r + edgeOffsets[j][0], c + edgeOffsets[j][1]);
                        if (rest == 0)
                            rest = -1;
                    }
                    stopped = true;
                    break;
                }
                if (counter.add(q) > best) {
                    ++best;
                    labels(r, c) = q;
                }
            }
            if (stopped)
                continue;
            for (const auto &offset : diagonalOffsets) {
                const int q = labels(r + offset[0], c + offset[1]);
                if (q < 1)
                    continue;
                if (counter.add(q) > best) {
                    ++best;
                    labels(r, c) = q;
                }
            }
        }
}

int evaluateRegions(IntArray &labels, const Rect &domain, int labelCount)
{
    fillOutsideDomain(labels, domain, 0);
    nymask::FaultInjection::noteAllocation();
    IntArray kept(labels.extent());
    kept.reindexSelf(labels.lbound());
    kept = 0;

    keepSharedLabels(labels, kept, domain);
    fillUnlabelled(kept, domain, labelCount);
    growIntoUnassigned(kept, domain);

    fillOutsideDomain(labels, domain, -1);
    int count = 0;
    labelComponents(labels, kept, domain, count);
    return count;
}

} // namespace classification
