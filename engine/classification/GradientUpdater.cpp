#include "engine/classification/GradientUpdater.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace classification {

using tessel::utility::Pixel6;
using tessel::utility::Rect;

namespace {

using Seg = Segmentation<6, 0>;
using Hill = Seg::Hill;
using Histogram1D = Seg::Histogram1D;

constexpr int kMaxShift = 31; ///< keeps every shift of a bin number defined

/// The hill a histogram without hills reads as: no population, no valley.
const Hill &nullHill()
{
    static const Hill hill = [] {
        Hill h;
        h.valley = Hill::kNoValley;
        return h;
    }();
    return hill;
}

/// 1 / count^2, with counts below 1 read as 1 so that the sum stays finite.
inline double inverseSquare(int count)
{
    const double c = std::max(count, 1);
    return 1.0 / (c * c);
}

/// How clearly a hill's valley separates its dominant peaks: lowerPeak / valleyCount, infinite
/// for an empty valley between populated peaks, 0 when there is nothing on either side.
inline double saliency(const Hill &hill)
{
    if (hill.valleyCount > 0)
        return double(hill.lowerPeak) / double(hill.valleyCount);
    return hill.lowerPeak > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

/// Adds one channel's 1 / P^2 and 1 / V^2 for a block spanning the bins lowBin .. highBin.
inline void addChannelCosts(const Histogram1D &histogram, const std::vector<Hill> &list, int lowBin,
                            int highBin, GradientUpdater<6, 0>::CountSums &sums)
{
    if (histogram.firstHill >= histogram.endHill) {
        sums.peak += inverseSquare(nullHill().peakCount);
        sums.valley += inverseSquare(nullHill().peakCount);
        return;
    }
    // The hill holding the block's lowest value: the first whose valley lies at or above it.
    const int last = histogram.endHill - 1;
    int holder = histogram.firstHill;
    while (holder < last && list[std::size_t(holder)].valley < lowBin)
        ++holder;
    const Hill &low = list[std::size_t(holder)];
    if (low.valley >= highBin) {
        // The whole block lies in one hill.
        sums.peak += inverseSquare(low.peakCount);
        sums.valley += inverseSquare(low.peakCount);
        return;
    }
    // The block crosses every valley from low's up to the last one below its highest value; the
    // most salient of them counts (the first on ties).
    const Hill *best = &low;
    double bestSaliency = saliency(low);
    for (int h = holder + 1; h <= last && list[std::size_t(h)].valley < highBin; ++h) {
        const double s = saliency(list[std::size_t(h)]);
        if (s > bestSaliency) {
            bestSaliency = s;
            best = &list[std::size_t(h)];
        }
    }
    sums.peak += inverseSquare(best->lowerPeak);
    sums.valley += inverseSquare(best->valleyCount);
}

/// Per channel, the lowest and highest of the four pixels of a 2 x 2 block.
inline void blockRange(const Pixel6 &a, const Pixel6 &b, const Pixel6 &c, const Pixel6 &d,
                       GradientUpdater<6, 0>::ChannelValues &minima,
                       GradientUpdater<6, 0>::ChannelValues &maxima)
{
    for (int k = 0; k < Seg::kLevels; ++k) {
        const int ab0 = std::min(a[k], b[k]);
        const int ab1 = std::max(a[k], b[k]);
        const int cd0 = std::min(c[k], d[k]);
        const int cd1 = std::max(c[k], d[k]);
        minima[std::size_t(k)] = std::min(ab0, cd0);
        maxima[std::size_t(k)] = std::max(ab1, cd1);
    }
}

bool covers(const Rect &outer, const Rect &inner)
{
    return outer.lbound(0) <= inner.lbound(0) && outer.lbound(1) <= inner.lbound(1)
        && outer.ubound(0) >= inner.ubound(0) && outer.ubound(1) >= inner.ubound(1);
}

} // namespace

GradientUpdater<6, 0>::CellCoordinate
GradientUpdater<6, 0>::cellCoordinate(int x, int resolution, int gridLower, int gridUpper)
{
    const double s = (double(x) + 0.5) / double(resolution);
    const double first = std::floor(s - 0.5);
    // Clamped while still floating point, so that any coordinate converts to a defined int.
    const double lower = gridLower;
    const double upper = gridUpper;
    CellCoordinate coordinate;
    coordinate.i0 = int(std::clamp(first, lower, upper));
    coordinate.i1 = int(std::clamp(first + 1.0, lower, upper));
    coordinate.weight = (first + 1.5) - s;
    return coordinate;
}

GradientUpdater<6, 0>::CountSums GradientUpdater<6, 0>::cornerCosts(const Seg::CellHistograms &cell,
                                                                    const HillLists &hills,
                                                                    const ChannelValues &minima,
                                                                    const ChannelValues &maxima)
{
    CountSums sums;
    for (int k = 0; k < Seg::kLevels; ++k) {
        const Histogram1D &histogram = cell[k];
        addChannelCosts(histogram, hills[std::size_t(k)], minima[std::size_t(k)] >> histogram.shift,
                        maxima[std::size_t(k)] >> histogram.shift, sums);
    }
    return sums;
}

GradientUpdater<6, 0>::CostPair
GradientUpdater<6, 0>::blendCosts(double rowWeight, double columnWeight, const CountSums &s00,
                                  const CountSums &s01, const CountSums &s10, const CountSums &s11)
{
    constexpr double kFactor = -1.0 / 2;
    auto blend = [&](double v00, double v01, double v10, double v11) {
        const double firstRow = columnWeight * std::log(v00) + (1.0 - columnWeight) * std::log(v01);
        const double secondRow
            = columnWeight * std::log(v10) + (1.0 - columnWeight) * std::log(v11);
        return float(kFactor * (rowWeight * firstRow + (1.0 - rowWeight) * secondRow));
    };
    return CostPair(blend(s00.peak, s01.peak, s10.peak, s11.peak),
                    blend(s00.valley, s01.valley, s10.valley, s11.valley));
}

void GradientUpdater<6, 0>::checkHillRanges(const Seg::CellHistogramArray &cells,
                                            const HillLists &hills)
{
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        for (int k = 0; k < Seg::kLevels; ++k) {
            const Histogram1D &h = (*it)[k];
            const long long size = static_cast<long long>(hills[std::size_t(k)].size());
            const bool rangeOk = h.firstHill >= 0 && h.firstHill <= h.endHill && h.endHill <= size;
            const bool bestOk = h.bestValley == -1 || (h.bestValley >= 0 && h.bestValley < size);
            const bool shiftOk = h.shift >= 0 && h.shift <= kMaxShift;
            if (!rangeOk || !bestOk || !shiftOk)
                throw std::logic_error("Gradient: the hill lists do not match the cell histograms");
        }
    }
}

void GradientUpdater<6, 0>::checkInputs(const Inputs &inputs, const Rect &domain)
{
    if (inputs.resolution < 1)
        throw std::logic_error("Gradient: the resolution must be 1 or more");
    if (!tessel::utility::isEmpty(domain)
        && !covers(tessel::utility::domainOf(inputs.features), domain))
        throw std::logic_error("Gradient: the feature image does not cover the domain");
    if (inputs.cells.numElements() == 0)
        throw std::logic_error("Gradient: there are no cell histograms");
    checkHillRanges(inputs.cells, inputs.hills);
}

GradientUpdater<6, 0>::GradientUpdater(const Inputs &inputs, CostPairArray costs)
    : inputs_(inputs), halfInverseResolution_(0.5 / double(inputs.resolution)),
      firstColumn_(costs.lbound(1))
{
    costs_.reference(costs);
    columns_.reserve(std::size_t(std::max(costs_.extent(1), 0)));
    for (int x = costs_.lbound(1); x <= costs_.ubound(1); ++x)
        columns_.push_back(cellCoordinate(x, inputs_.resolution, inputs_.cells.lbound(1),
                                          inputs_.cells.ubound(1)));
}

void GradientUpdater<6, 0>::operator()(const GradientBlocks::Block &block) const
{
    // Only the part of the block that the cost array holds.
    const int rowBegin = std::max(block.lower(0), costs_.lbound(0));
    const int rowEnd = std::min(block.upper(0), costs_.ubound(0) + 1);
    const int columnBegin = std::max(block.lower(1), costs_.lbound(1));
    const int columnEnd = std::min(block.upper(1), costs_.ubound(1) + 1);
    if (rowBegin >= rowEnd || columnBegin >= columnEnd)
        return;

    const tessel::utility::Pixel6Array &features = inputs_.features;
    const Seg::CellHistogramArray &cells = inputs_.cells;
    const HillLists &hills = inputs_.hills;
    const std::ptrdiff_t featureStep = features.stride(1);
    const std::ptrdiff_t costStep = costs_.stride(1);
    ChannelValues minima;
    ChannelValues maxima;

    for (int y = rowBegin; y < rowEnd; ++y) {
        const CellCoordinate row
            = cellCoordinate(y, inputs_.resolution, cells.lbound(0), cells.ubound(0));
        const double rowWeight = row.weight - halfInverseResolution_;
        const Pixel6 *upper = &features(y, columnBegin);
        const Pixel6 *lower = &features(y + 1, columnBegin);
        CostPair *out = &costs_(y, columnBegin);

        for (int x = columnBegin; x < columnEnd; ++x) {
            blockRange(upper[0], upper[featureStep], lower[0], lower[featureStep], minima, maxima);
            const CellCoordinate &column = columns_[std::size_t(x - firstColumn_)];
            const double columnWeight = column.weight - halfInverseResolution_;
            const CountSums s00 = cornerCosts(cells(row.i0, column.i0), hills, minima, maxima);
            const CountSums s01 = cornerCosts(cells(row.i0, column.i1), hills, minima, maxima);
            const CountSums s10 = cornerCosts(cells(row.i1, column.i0), hills, minima, maxima);
            const CountSums s11 = cornerCosts(cells(row.i1, column.i1), hills, minima, maxima);
            *out = blendCosts(rowWeight, columnWeight, s00, s01, s10, s11);
            upper += featureStep;
            lower += featureStep;
            out += costStep;
        }
    }
}

} // namespace classification
