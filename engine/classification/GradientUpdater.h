#pragma once

#include "engine/classification/GradientBlocks.h"
#include "engine/classification/Segmentation.h"

#include <array>
#include <vector>

namespace classification {

template<int Levels, int Variant> class GradientUpdater;

/// The gradient stage's worker: the peak and valley costs of every 2 x 2 block of pixels in the
/// blocks of rows it is given.
///
/// For each block and channel, the block's lowest and highest value are placed among the hills of
/// the channel's histogram in each of the four cells around the block. A block inside one hill
/// counts that hill's peak count twice; a block across valleys counts the lower dominant peak and
/// the valley count of the most salient valley it crosses. Per cell the six channels add up as
/// sums of inverse squared counts, and each cost is minus half the logarithm of such a sum,
/// blended bilinearly between the four cells. For one channel alone a cost is thus the logarithm
/// of a count: high inside well-populated hills, low across a sparse valley. The valley cost never
/// exceeds the peak cost of the same corner.
///
/// Counts below 1 (an empty valley, a hill without population) count as 1, so every cost is
/// finite; a count of 1 is already far below one pixel's weight of 1024.
///
/// Threads: operator() may run on several threads at once for disjoint blocks. It only reads the
/// inputs, which must stay unchanged and alive while workers run, and writes the cost pairs of
/// its own block.
template<> class GradientUpdater<6, 0>
{
public:
    using Seg = Segmentation<6, 0>;
    using HillLists = std::array<std::vector<Seg::Hill>, Seg::kLevels>;
    using CostPair = tessel::utility::Vec<float, 2>; ///< (peak cost, valley cost)
    using CostPairArray = blitz::Array<CostPair, 2>;
    using ChannelValues = std::array<int, Seg::kLevels>;

    /// What the costs are computed from. The cell grid is the cell array's own domain.
    struct Inputs
    {
        const tessel::utility::Pixel6Array &features;
        const Seg::CellHistogramArray &cells;
        const HillLists &hills;
        int resolution; ///< cell side in pixels, at least 1
    };

    /// The two cells around a pixel along one axis and the weight of the first.
    struct CellCoordinate
    {
        int i0;
        int i1;
        double weight; ///< of i0, in (0, 1]; i1 gets 1 - weight
    };

    /// Sums over the channels of 1 / P^2 (peak) and 1 / V^2 (valley) for one cell.
    struct CountSums
    {
        double peak = 0.0;
        double valley = 0.0;
    };

    /// The cells i0 = floor(s - 1/2) and i1 = i0 + 1 around pixel coordinate x, where
    /// s = (x + 1/2) / resolution is the pixel centre in cell units, and the weight (i1 + 1/2) - s
    /// of i0. Both cells are then clamped into [gridLower, gridUpper]; the weight is kept.
    static CellCoordinate cellCoordinate(int x, int resolution, int gridLower, int gridUpper);

    /// The count sums of one cell for a block whose channel k spans minima[k] .. maxima[k].
    /// A histogram whose hill range is empty reads as a single hill of count 0.
    static CountSums cornerCosts(const Seg::CellHistograms &cell, const HillLists &hills,
                                 const ChannelValues &minima, const ChannelValues &maxima);

    /// The cost pair -1/2 * (wr * (wc * ln S00 + (1 - wc) * ln S01) + (1 - wr) * (wc * ln S10
    /// + (1 - wc) * ln S11)) for the peak and the valley sums, wr and wc the weights of the first
    /// row and column cell.
    static CostPair blendCosts(double rowWeight, double columnWeight, const CountSums &s00,
                               const CountSums &s01, const CountSums &s10, const CountSums &s11);

    /// Throws std::logic_error unless every cell histogram's hill range lies in its channel's
    /// hill list, its best valley is -1 or a hill of the list, and its shift is 0 to 31.
    static void checkHillRanges(const Seg::CellHistogramArray &cells, const HillLists &hills);

    /// Throws std::logic_error unless the features cover `domain`, the resolution is at least 1,
    /// there is at least one cell and the hill ranges are sound (above).
    static void checkInputs(const Inputs &inputs, const tessel::utility::Rect &domain);

    /// Writes into `costs`, whose entry (y, x) belongs to the block with top-left pixel (y, x).
    /// Throws std::logic_error unless the inputs pass checkInputs for the cost array's domain
    /// grown by one row and column (every block's four pixels).
    GradientUpdater(const Inputs &inputs, CostPairArray costs);

    /// Computes the cost pairs of the block's rows and columns (half-open) that the cost array
    /// holds.
    void operator()(const GradientBlocks::Block &block) const;

    /// What a hill adds to the count sums, worked out once per run so that the workers only add
    /// (an implementation record of the worker, public only for its helpers).
    struct HillTerms
    {
        int valley;
        double peak; ///< 1 / peakCount^2
        double lowerPeak; ///< 1 / lowerPeak^2
        double valleyCount; ///< 1 / valleyCount^2
        double saliency; ///< lowerPeak / valleyCount
    };

private:
    CountSums tabledCornerCosts(const Seg::CellHistograms &cell, const ChannelValues &minima,
                                const ChannelValues &maxima) const;

    Inputs inputs_;
    std::array<std::vector<HillTerms>, Seg::kLevels> terms_;
    /// A handle to the shared cost storage; workers write disjoint entries through it.
    mutable CostPairArray costs_;
    /// Moves the weights from the pixel's centre to the centre of its 2 x 2 block.
    double halfInverseResolution_;
    int firstColumn_;
    std::vector<CellCoordinate> columns_; ///< one per column of the cost array
};

} // namespace classification
