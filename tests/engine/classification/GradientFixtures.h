#pragma once

// Hand-made cell histograms and hill lists for the gradient and edge-width tests, and a progress
// sink that records and can fail at a chosen report.

#include "engine/classification/GradientUpdater.h"
#include "engine/interface/NyExCancel.h"
#include "engine/interface/XuUI.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace gradienttest {

using Seg = classification::Segmentation<6, 0>;
using HillLists = classification::GradientUpdater<6, 0>::HillLists;
using tessel::utility::Index2;
using tessel::utility::Rect;

/// The fields of a hill that the gradient and edge-width stages read.
struct HillFields
{
    int valley; ///< bin number, or Seg::Hill::kNoValley for the last hill
    int peakCount;
    int lowerPeak = 0;
    int valleyCount = 0;
    int peakDistance = 0;
};

/// Hill lists that start with the null hill, as the hills stage builds them.
inline HillLists emptyHillLists()
{
    HillLists lists;
    for (auto &list : lists) {
        Seg::Hill null;
        null.valley = Seg::Hill::kNoValley;
        list.push_back(null);
    }
    return lists;
}

/// Gives `histogram` the byte range 0 .. 255 at `bits` bits and appends `hills` to `list` as its
/// hills; `best` is the index among them of its best valley, or -1.
inline void addHills(Seg::Histogram1D &histogram, std::vector<Seg::Hill> &list,
                     const std::vector<HillFields> &hills, int best = -1, int bits = 4)
{
    histogram.setRange(0, 255, bits, 0);
    histogram.bins = 1;
    histogram.firstHill = int(list.size());
    for (const HillFields &fields : hills) {
        Seg::Hill hill;
        hill.valley = fields.valley;
        hill.peakCount = fields.peakCount;
        hill.lowerPeak = fields.lowerPeak;
        hill.valleyCount = fields.valleyCount;
        hill.peakDistance = fields.peakDistance;
        hill.histogram = &histogram;
        list.push_back(hill);
    }
    histogram.endHill = int(list.size());
    histogram.bestValley = best < 0 ? -1 : histogram.firstHill + best;
}

/// Cell histograms and their hill lists. Copies share the cells (a Blitz array's own assignment
/// would copy element by element into the present extent instead).
struct HandMadeCells
{
    HandMadeCells() = default;
    HandMadeCells(const HandMadeCells &) = default;
    HandMadeCells &operator=(const HandMadeCells &other)
    {
        cells.reference(other.cells);
        hills = other.hills;
        return *this;
    }

    Seg::CellHistogramArray cells;
    HillLists hills = emptyHillLists();
};

/// Every cell and channel gets one to three hills with valleys at random bins of a 16-bin
/// histogram, consistent counts (a valley below both of its peaks) and the most salient valley as
/// best valley, so that costs and edge widths vary from cell to cell.
inline HandMadeCells randomCells(const Rect &grid, unsigned seed)
{
    HandMadeCells made;
    const Index2 extent = tessel::utility::plusOneExpr(grid);
    made.cells.resize(extent(0), extent(1));
    made.cells.reindexSelf(grid.lbound());
    std::mt19937 random(seed);
    auto uniform
        = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int i = grid.lbound(0); i <= grid.ubound(0); ++i) {
        for (int j = grid.lbound(1); j <= grid.ubound(1); ++j) {
            for (int k = 0; k < Seg::kLevels; ++k) {
                const int count = uniform(1, 3);
                std::vector<int> peaks;
                for (int h = 0; h < count; ++h)
                    peaks.push_back(uniform(50, 5000));
                std::vector<HillFields> hills;
                int valley = 0;
                int best = -1;
                double bestSaliency = -1.0;
                for (int h = 0; h < count; ++h) {
                    if (h + 1 == count) {
                        hills.push_back({Seg::Hill::kNoValley, peaks[std::size_t(h)]});
                        continue;
                    }
                    valley = uniform(valley + 1, 15 - (count - h));
                    const int lower = std::min(peaks[std::size_t(h)], peaks[std::size_t(h) + 1]);
                    const int valleyCount = uniform(0, lower - 1);
                    hills.push_back(
                        {valley, peaks[std::size_t(h)], lower, valleyCount, uniform(1, 6)});
                    const double saliency = valleyCount == 0 ? 1e30 : double(lower) / valleyCount;
                    if (saliency > bestSaliency) {
                        bestSaliency = saliency;
                        best = h;
                    }
                }
                addHills(made.cells(i, j)[k], made.hills[std::size_t(k)], hills, best);
            }
        }
    }
    return made;
}

/// The cell grid of an image domain at a resolution: its bounds divided by the resolution.
inline Rect cellGrid(const Rect &domain, int resolution)
{
    return Rect(domain.lbound() / resolution, domain.ubound() / resolution);
}

/// Records every fraction; on report number `failAt` (from 1) runs `fail`, which throws.
class FailingSink : public tessel::utility::XuUI
{
public:
    explicit FailingSink(
        int failAt = 0, std::function<void()> fail = [] { throw NyExCancel(); })
        : failAt_(failAt), fail_(std::move(fail))
    {
    }

    void report(float fraction, const std::string & = std::string()) override
    {
        fractions.push_back(fraction);
        if (int(fractions.size()) == failAt_)
            fail_();
    }

    std::vector<float> fractions;

private:
    int failAt_;
    std::function<void()> fail_;
};

} // namespace gradienttest
