#include "engine/interface/LocalSelection.h"

#include "engine/interface/SessionState.h"
#include "engine/interface/StatusEdit.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace classification {

using tessel::utility::ByteArray;
using tessel::utility::Index2;
using tessel::utility::IntArray;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

namespace {

constexpr int coarsestLevel = 6;
const int neighbourOffsets[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};

/// What the floods share: the status test, the new value of a pixel and the selection they write.
class SelectionFlood
{
public:
    SelectionFlood(SessionState &state, const ByteArray &status)
        : state_(state), status_(status), selected_(state.selectionArray), p_(state.selection)
    {
    }

    bool passes(int r, int c) const
    {
        return matchesStatus(status_(r, c), p_.source, p_.sourceMask);
    }
    /// Frame pixels hold 1, so they count as selected and no flood leaves the image.
    bool isSelected(int r, int c) const { return selected_(r, c) != 0; }
    void select(int r, int c)
    {
        selected_(r, c)
            = newStatus(status_(r, c), static_cast<unsigned char>(p_.target), p_.targetMask);
        tessel::utility::includePoint(state_.selectionBox, Index2(r, c));
    }

    /// A 4-connected flood from `seed` over unselected pixels that pass the test and whose label
    /// is accepted by `sameRegion`; pixels are written when popped.
    template<class Accept> void floodFrom(const Index2 &seed, Accept accept)
    {
        stack_.clear();
        stack_.push_back(seed);
        while (!stack_.empty()) {
            const Index2 p = stack_.back();
            stack_.pop_back();
            select(p(0), p(1));
            for (const auto &offset : neighbourOffsets) {
                const int r = p(0) + offset[0];
                const int c = p(1) + offset[1];
                if (!isSelected(r, c) && accept(r, c) && passes(r, c))
                    stack_.push_back(Index2(r, c));
            }
        }
    }

    /// The growth flood: each accepted neighbour is written when it is pushed.
    template<class Accept> void growFrom(const Index2 &start, Accept accept)
    {
        stack_.clear();
        select(start(0), start(1));
        stack_.push_back(start);
        while (!stack_.empty()) {
            const Index2 p = stack_.back();
            stack_.pop_back();
            for (const auto &offset : neighbourOffsets) {
                const int r = p(0) + offset[0];
                const int c = p(1) + offset[1];
                if (!isSelected(r, c) && accept(r, c) && passes(r, c)) {
                    select(r, c);
                    stack_.push_back(Index2(r, c));
                }
            }
        }
    }

private:
    SessionState &state_;
    const ByteArray &status_;
    ByteArray &selected_;
    const SelectionParameters &p_;
    std::vector<Index2> stack_;
};

/// Seeds are the painted, unselected pixels of the stroke's box that pass the test, in raster
/// order; each floods within its own label.
template<class OnSeed>
void floodSeeds(SelectionFlood &flood, const IntArray &labels, const nymask::MaskRegion &region,
                const Rect &box, OnSeed onSeed)
{
    for (int r = box.lbound(0); r <= box.ubound(0); ++r)
        for (int c = box.lbound(1); c <= box.ubound(1); ++c) {
            if (flood.isSelected(r, c) || !region.painted(r, c) || !flood.passes(r, c))
                continue;
            const int label = labels(r, c);
            onSeed(label);
            flood.floodFrom(Index2(r, c), [&](int rr, int cc) { return labels(rr, cc) == label; });
        }
}

/// The labels found under the seeds. A bit set over the span from the smallest to the largest of
/// them (a level's labels form one run) when that span is no wider than the image, otherwise the
/// sorted distinct labels: its size follows the labels present, not the running label total.
class TouchedLabels
{
public:
    TouchedLabels(std::vector<int> labels, std::size_t pixelCount)
    {
        if (labels.empty())
            return;
        const auto [lowest, highest] = std::minmax_element(labels.begin(), labels.end());
        lowest_ = *lowest;
        const std::size_t span = std::size_t(*highest) - std::size_t(*lowest) + 1;
        if (span > pixelCount) {
            std::sort(labels.begin(), labels.end());
            labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
            sparse_ = std::move(labels);
            return;
        }
        bits_.assign(span, 0);
        for (int label : labels)
            bits_[std::size_t(label - lowest_)] = 1;
    }

    bool contains(int label) const
    {
        if (!sparse_.empty())
            return std::binary_search(sparse_.begin(), sparse_.end(), label);
        return label >= lowest_ && std::size_t(label - lowest_) < bits_.size()
            && bits_[std::size_t(label - lowest_)];
    }

private:
    int lowest_ = 0;
    std::vector<char> bits_;
    std::vector<int> sparse_;
};

/// Pixels beside the selection that carry a touched label, then floods from each of them.
void growOverTouchedLabels(SessionState &state, SelectionFlood &flood, const IntArray &labels,
                           const TouchedLabels &touched)
{
    const auto isTouched = [&](int r, int c) { return touched.contains(labels(r, c)); };
    std::vector<Index2> candidates;
    const Rect box = state.selectionBox;
    for (int r = box.lbound(0); r <= box.ubound(0); ++r)
        for (int c = box.lbound(1); c <= box.ubound(1); ++c) {
            if (!flood.isSelected(r, c))
                continue;
            for (const auto &offset : neighbourOffsets) {
                const int rr = r + offset[0];
                const int cc = c + offset[1];
                if (!flood.isSelected(rr, cc) && flood.passes(rr, cc) && isTouched(rr, cc))
                    candidates.push_back(Index2(rr, cc));
            }
        }
    while (!candidates.empty()) {
        const Index2 p = candidates.back();
        candidates.pop_back();
        if (!flood.isSelected(p(0), p(1)))
            flood.growFrom(p, isTouched);
    }
}

} // namespace

int levelForStrength(float strength)
{
    if (!(strength >= 0.0f))
        return -1;
    if (strength >= float(coarsestLevel + 1))
        return coarsestLevel;
    return int(strength) - 1;
}

void selectLocal(SessionState &state, const ByteArray &status, const nymask::MaskRegion &region,
                 int level, ProgressScope &steps)
{
    if (state.sessionLevel != level)
        state.applyPartition(level, steps.subScope(0.5f));

    state.selectionArray = 0;
    Rect box = region.rect;
    if (!tessel::utility::intersectWith(box, state.domain()))
        return;
    SelectionFlood flood(state, status);

    const IntArray &fine = state.segmentation.fineLabels();
    if (level == -1 && state.regionsInUse() && fine.size() != 0) {
        floodSeeds(flood, fine, region, box, [](int) {});
        steps.report(0.5f);
        return;
    }

    // Labels below 0 (cells the partition does not know) are never touched.
    std::vector<int> seedLabels;
    floodSeeds(flood, state.levelLabels, region, box, [&](int label) {
        if (label >= 0)
            seedLabels.push_back(label);
    });
    steps.report(0.25f);
    growOverTouchedLabels(
        state, flood, state.levelLabels,
        TouchedLabels(std::move(seedLabels), std::size_t(state.levelLabels.size())));
    steps.report(0.75f);
}

} // namespace classification
