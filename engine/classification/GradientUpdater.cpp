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
inline double saliencyOf(const Hill &hill)
{
    if (hill.valleyCount > 0)
        return double(hill.lowerPeak) / double(hill.valleyCount);
    return hill.lowerPeak > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

/// A hill list read directly: every term is worked out where it is used.
class ListedHills
{
public:
    explicit ListedHills(const std::vector<Hill> &list) : list_(list) { }

    int valley(int h) const { return list_[std::size_t(h)].valley; }
    double peak(int h) const { return inverseSquare(list_[std::size_t(h)].peakCount); }
    double lowerPeak(int h) const { return inverseSquare(list_[std::size_t(h)].lowerPeak); }
    double valleyCount(int h) const { return inverseSquare(list_[std::size_t(h)].valleyCount); }
    double saliency(int h) const { return saliencyOf(list_[std::size_t(h)]); }

private:
    const std::vector<Hill> &list_;
};

/// A hill list whose terms were worked out beforehand.
class TabledHills
{
public:
    using Terms = GradientUpdater<6, 0>::HillTerms;

    explicit TabledHills(const std::vector<Terms> &terms) : terms_(terms) { }

    int valley(int h) const { return terms_[std::size_t(h)].valley; }
    double peak(int h) const { return terms_[std::size_t(h)].peak; }
    double lowerPeak(int h) const { return terms_[std::size_t(h)].lowerPeak; }
    double valleyCount(int h) const { return terms_[std::size_t(h)].valleyCount; }
    double saliency(int h) const { return terms_[std::size_t(h)].saliency; }

private:
    const std::vector<Terms> &terms_;
};

/// One channel's 1 / P^2 and 1 / V^2 for a block spanning the bins lowBin .. highBin.
template<class Hills>
inline GradientUpdater<6, 0>::CountSums channelCosts(const Histogram1D &histogram,
                                                     const Hills &hills, int lowBin, int highBin)
{
    if (histogram.firstHill >= histogram.endHill) {
        const double term = inverseSquare(nullHill().peakCount);
        return {term, term};
    }
    // The hill holding the block's lowest value: the first whose valley lies at or above it.
    const int last = histogram.endHill - 1;
    int holder = histogram.firstHill;
    while (holder < last && hills.valley(holder) < lowBin)
        ++holder;
    if (hills.valley(holder) >= highBin) {
        // The whole block lies in one hill.
        return {hills.peak(holder), hills.peak(holder)};
    }
    // The block crosses every valley from the holder's up to the last one below its highest
    // value; the most salient of them counts (the first on ties).
    int best = holder;
    double bestSaliency = hills.saliency(holder);
    for (int h = holder + 1; h <= last && hills.valley(h) < highBin; ++h) {
        const double s = hills.saliency(h);
        if (s > bestSaliency) {
            bestSaliency = s;
            best = h;
        }
    }
    return {hills.lowerPeak(best), hills.valleyCount(best)};
}

/// The sums over the six channels; `hillsOf(k)` gives channel k's hills.
template<class HillsOf>
inline GradientUpdater<6, 0>::CountSums
cellCosts(const Seg::CellHistograms &cell, const GradientUpdater<6, 0>::ChannelValues &minima,
          const GradientUpdater<6, 0>::ChannelValues &maxima, HillsOf hillsOf)
{
    // Accumulated in locals, in channel order, so that the sums are the same on every path.
    double peak = 0.0;
    double valley = 0.0;
    for (int k = 0; k < Seg::kLevels; ++k) {
        const Histogram1D &histogram = cell[k];
        const std::size_t channel = std::size_t(k);
        const GradientUpdater<6, 0>::CountSums terms
            = channelCosts(histogram, hillsOf(channel), minima[channel] >> histogram.shift,
                           maxima[channel] >> histogram.shift);
        peak += terms.peak;
        valley += terms.valley;
    }
    return {peak, valley};
}

/// The natural logarithms of a cell's two sums.
struct SumLogs
{
    double peak;
    double valley;
};

inline SumLogs logsOf(const GradientUpdater<6, 0>::CountSums &sums)
{
    const double peak = std::log(sums.peak);
    // Inside one hill of every channel both sums are the same.
    return {peak, sums.valley == sums.peak ? peak : std::log(sums.valley)};
}

/// Remembers a corner's last sums and their logarithms: neighbouring blocks of a smooth area
/// often give a corner cell the same sums, and the logarithms are most of the work.
class LogMemo
{
public:
    const SumLogs &operator()(const GradientUpdater<6, 0>::CountSums &sums)
    {
        if (!(sums.peak == last_.peak && sums.valley == last_.valley)) {
            last_ = sums;
            logs_ = logsOf(sums);
        }
        return logs_;
    }

private:
    GradientUpdater<6, 0>::CountSums last_ {-1.0, -1.0};
    SumLogs logs_ {0.0, 0.0};
};

/// -1/2 * (wr * (wc * l00 + (1 - wc) * l01) + (1 - wr) * (wc * l10 + (1 - wc) * l11)) for the
/// peak and the valley logarithms.
inline GradientUpdater<6, 0>::CostPair blendLogs(double rowWeight, double columnWeight,
                                                 const SumLogs &l00, const SumLogs &l01,
                                                 const SumLogs &l10, const SumLogs &l11)
{
    constexpr double kFactor = -1.0 / 2;
    auto blend = [rowWeight, columnWeight](double v00, double v01, double v10, double v11) {
        const double firstRow = columnWeight * v00 + (1.0 - columnWeight) * v01;
        const double secondRow = columnWeight * v10 + (1.0 - columnWeight) * v11;
        return float(kFactor * (rowWeight * firstRow + (1.0 - rowWeight) * secondRow));
    };
    return GradientUpdater<6, 0>::CostPair(blend(l00.peak, l01.peak, l10.peak, l11.peak),
                                           blend(l00.valley, l01.valley, l10.valley, l11.valley));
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
    return cellCosts(cell, minima, maxima,
                     [&hills](std::size_t k) { return ListedHills(hills[k]); });
}

GradientUpdater<6, 0>::CountSums GradientUpdater<6, 0>::tabledCornerCosts(
    const Seg::CellHistograms &cell, const ChannelValues &minima, const ChannelValues &maxima) const
{
    // The same walk as cornerCosts, on terms worked out beforehand: the sums are identical.
    return cellCosts(cell, minima, maxima,
                     [this](std::size_t k) { return TabledHills(terms_[k]); });
}

GradientUpdater<6, 0>::CostPair
GradientUpdater<6, 0>::blendCosts(double rowWeight, double columnWeight, const CountSums &s00,
                                  const CountSums &s01, const CountSums &s10, const CountSums &s11)
{
    return blendLogs(rowWeight, columnWeight, logsOf(s00), logsOf(s01), logsOf(s10), logsOf(s11));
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
    // Every entry reads the 2 x 2 block whose top-left pixel it is.
    if (costs.numElements() > 0)
        checkInputs(inputs, Rect(costs.lbound(), costs.ubound() + 1));
    costs_.reference(costs);
    for (int k = 0; k < Seg::kLevels; ++k) {
        const std::vector<Hill> &list = inputs_.hills[std::size_t(k)];
        std::vector<HillTerms> &terms = terms_[std::size_t(k)];
        terms.reserve(list.size());
        for (const Hill &hill : list)
            terms.push_back({hill.valley, inverseSquare(hill.peakCount),
                             inverseSquare(hill.lowerPeak), inverseSquare(hill.valleyCount),
                             saliencyOf(hill)});
    }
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
        LogMemo memo00;
        LogMemo memo01;
        LogMemo memo10;
        LogMemo memo11;

        for (int x = columnBegin; x < columnEnd; ++x) {
            blockRange(upper[0], upper[featureStep], lower[0], lower[featureStep], minima, maxima);
            const CellCoordinate &column = columns_[std::size_t(x - firstColumn_)];
            const double columnWeight = column.weight - halfInverseResolution_;
            const CountSums s00 = tabledCornerCosts(cells(row.i0, column.i0), minima, maxima);
            const CountSums s01 = tabledCornerCosts(cells(row.i0, column.i1), minima, maxima);
            const CountSums s10 = tabledCornerCosts(cells(row.i1, column.i0), minima, maxima);
            const CountSums s11 = tabledCornerCosts(cells(row.i1, column.i1), minima, maxima);
            *out = blendLogs(rowWeight, columnWeight, memo00(s00), memo01(s01), memo10(s10),
                             memo11(s11));
            upper += featureStep;
            lower += featureStep;
            out += costStep;
        }
    }
}

} // namespace classification
