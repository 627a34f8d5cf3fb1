#pragma once

#include "engine/interface/ArrayUtility.h"
#include "engine/interface/ProgressScope.h"

#include <array>
#include <vector>

namespace classification {

/// Percentile opening and closing of the colour channels: the filters of the feature pass.
///
/// For one channel x of the working image, with P = x quantised to maxBits bits and clamped to
/// the edge, a first pass takes per pixel p the t- and (1 - t)-quantiles of P over the disk
/// p + D, and a second pass the (1 - t)-quantile of the first (the opening: small bright details
/// gone) and the t-quantile of the second (the closing: small dark details gone) over p - D. With
/// texture 0 both results are the plain channel value.
///
/// A quantile q of N samples is the k-th smallest with k = (N - 1) * q + 1 (in single precision),
/// linearly interpolated between the floor(k)-th and ceil(k)-th and rounded half up; positions
/// within 0.001 of an integer take that order statistic exactly.
///
/// Every output row depends only on its window of input values, so a channel may be filtered in
/// bands of rows, on any threads, with results identical to filtering it whole.
class Rancour
{
public:
    /// The filters' settings, from the classification state.
    struct Parameters
    {
        int texture = 0; ///< disk diameter - 1; 0 turns the filters off. 0..kMaxTexture
        int maxBits = 8; ///< quantisation of the channel values, 0..8 bits
        float percentile = 0.0f; ///< t, the lower quantile; 0..1 (the upper one is 1 - t)
    };

    static constexpr int kMaxTexture = 1023;
    static constexpr int kMaxBits = 8;

    /// The disk D of diameter n = texture + 1: the points (i, j) of the n x n square with
    /// (i - c)^2 + (j - c)^2 <= (c + 0.5)^2, c = (n - 1) / 2. It is symmetric about its centre.
    struct Disk
    {
        /// One run of points (i, j0) .. (i, j1) along the second index.
        struct Run
        {
            int i;
            int j0;
            int j1;
        };

        int diameter = 1;
        int count = 1; ///< N, the number of points
        std::vector<Run> runs;

        explicit Disk(int texture);
        bool contains(int i, int j) const;
    };

    /// A quantile's position among N sorted samples.
    struct Rank
    {
        int lower; ///< 1-based position of the sample at or below the quantile
        int upper; ///< lower, or lower + 1 when the quantile lies between two samples
        float frac; ///< weight of the upper sample
        /// g -> trunc(frac * g + 0.5): the rounded step above the lower sample for a gap g.
        std::array<unsigned char, 256> step;

        Rank(int count, float quantile);
    };

    /// Validates the parameters (std::invalid_argument) and prepares the disk and ranks. The image
    /// and the feature image are shared, not copied; the feature image must cover the image's
    /// domain.
    Rancour(const tessel::utility::RgbaArray &image, tessel::utility::Pixel6Array features,
            const Parameters &parameters);

    /// Writes the opening and closing of image channel `channel` (0..3) into the feature image's
    /// components openingComponent and closingComponent (0..5), for the image rows firstRow ..
    /// lastRow. Calls for different components or disjoint rows may run at the same time on
    /// different threads; nothing else may write the feature image meanwhile. May throw
    /// std::bad_alloc, or NyExCancel from the scope.
    void filterChannel(int channel, int openingComponent, int closingComponent, int firstRow,
                       int lastRow, tessel::utility::ProgressScope scope);

    /// output(r, c) = the quantile `rank` of source(r + anchor(0) + i, c + anchor(1) + j) over the
    /// points (i, j) of the disk, for every (r, c) of `rows` x `columns` of output. The source must
    /// hold every sample (std::invalid_argument otherwise); values are bytes. Reports the filter's
    /// fraction after every row whose index is a multiple of 256.
    static void rankFilter(const tessel::utility::ByteArray &source,
                           const tessel::utility::Index2 &anchor, const Disk &disk,
                           const Rank &rank, const tessel::utility::Rect &region,
                           tessel::utility::ByteArray &output,
                           tessel::utility::ProgressScope scope);

    /// The same for two quantiles of one window at once.
    static void
    rankFilterPair(const tessel::utility::ByteArray &source, const tessel::utility::Index2 &anchor,
                   const Disk &disk, const Rank &rank0, const Rank &rank1,
                   const tessel::utility::Rect &region, tessel::utility::ByteArray &output0,
                   tessel::utility::ByteArray &output1, tessel::utility::ProgressScope scope);

    const Disk &disk() const { return disk_; }

private:
    void copyChannel(int channel, int openingComponent, int closingComponent, int firstRow,
                     int lastRow);
    tessel::utility::ByteArray quantisedRows(int channel, int firstRow, int lastRow) const;
    void writeComponent(const tessel::utility::ByteArray &values, int component, int firstRow,
                        int lastRow);

    tessel::utility::RgbaArray image_;
    tessel::utility::Pixel6Array features_;
    Parameters parameters_;
    Disk disk_;
    Rank lowRank_; ///< the t-quantile
    Rank highRank_; ///< the (1 - t)-quantile
};

} // namespace classification
