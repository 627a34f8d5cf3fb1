/*
 * Computes rank-filter openings and closings of one colour channel over a disk window and writes
 * them into two components of a six-component feature image. filterChannel quantises the channel
 * with clamped edges. One sliding-histogram pass then yields the low- and high-quantile images
 * together, and those are padded on their low side. The low image is filtered with the high
 * quantile (opening), and the high image with the low quantile (closing), over the mirrored disk.
 * Disk lists the window as row runs, and Rank turns a quantile into the ranks and interpolation
 * steps that settle uses to read a value from a histogram.
 */
#include "engine/classification/Rancour.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace classification {

using tessel::utility::ByteArray;
using tessel::utility::Index2;
using tessel::utility::Pixel6;
using tessel::utility::Pixel6Array;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;
using tessel::utility::Rgba8;
using tessel::utility::RgbaArray;

namespace {

constexpr int kLevelsMax = 256; ///< histogram bins: every byte value
// Example: a position of 2.0005 gives lower = upper = 2, an exact rank instead of interpolating
// towards rank 3.
constexpr float kRankSnap = 0.001f; ///< quantile positions this close to an integer snap
// Rows whose index is a multiple of 256 trigger a progress report.
constexpr int kProgressRowMask = 0xff; ///< report after rows whose low 8 bits are zero
constexpr int kChannels = 4;
constexpr int kComponents = 6;
// Passed to subScope for the first pass, the opening pass and the closing pass, in that order.
constexpr float kFirstPassEnd = 1.0f / 6.0f;
constexpr float kOpeningEnd = 0.5f;
constexpr float kClosingEnd = 2.0f / 3.0f;

// Bounds are inclusive on both axes.
bool covers(const Rect &outer, int row0, int row1, int col0, int col1)
{
    return row0 >= outer.lbound(0) && row1 <= outer.ubound(0) && col0 >= outer.lbound(1)
        && col1 <= outer.ubound(1);
}

/// Moves the rank's bin to the smallest value whose cumulative count reaches rank.lower and
/// returns the interpolated output value.
inline int settle(const int *histogram, int &bin, int &cumulative, const Rancour::Rank &rank)
{
    // Invariant: cumulative is the number of samples at or below bin. The first loop moves up
    // until rank.lower is reached. The second moves down while the bin below would still reach it,
    // and stops above 0 because lower is at least 1.
    while (cumulative < rank.lower)
        cumulative += histogram[++bin];
    while (cumulative - histogram[bin] >= rank.lower)
        cumulative -= histogram[bin--];
    // The upper-ranked sample also lies in bin, so no interpolation is needed.
    if (cumulative >= rank.upper)
        return bin;
    int next = bin + 1;
    // cumulative < upper <= sample count means an occupied bin lies above, so this ends. Example:
    // samples 10, 10, 20, 40 at quantile 0.5 give lower 2, upper 3 and frac 0.5. bin settles at 10
    // and next is 20, and step[10] = 5 gives 15.
    while (histogram[next] == 0)
        ++next;
    return bin + rank.step[std::size_t(next - bin)];
}

/// The offsets of a disk's samples from a window's origin element.
struct DiskOffsets
{
    std::vector<std::ptrdiff_t> all; ///< every point
    std::vector<std::ptrdiff_t> leave; ///< per run, the point before it: leaves on a step right
    std::vector<std::ptrdiff_t> enter; ///< per run, its last point: enters on a step right

    DiskOffsets(const Rancour::Disk &disk, std::ptrdiff_t rowStride, std::ptrdiff_t colStride)
    {
        all.reserve(std::size_t(disk.count));
        for (const Rancour::Disk::Run &run : disk.runs) {
            for (int j = run.j0; j <= run.j1; ++j)
                all.push_back(run.i * rowStride + j * colStride);
            // After a step right, the run's old first sample sits one column before j0 relative to
            // the new origin, and column j1 holds the new sample.
            leave.push_back(run.i * rowStride + (run.j0 - 1) * colStride);
            enter.push_back(run.i * rowStride + run.j1 * colStride);
        }
    }
};

/// Filters `Lanes` consecutive rows side by side. Each row starts from a fresh histogram of the
/// whole disk; each step along the row removes the samples that leave at the start of every run
/// of the disk and adds those that enter at its end. The rows are independent: interleaving them
/// only lets the processor overlap their histogram updates, which within one row often hit the
/// same bin one after the other.
template<int Q, int Lanes>
void slideRows(const ByteArray &source, const Index2 &anchor, const DiskOffsets &offsets,
               const Rancour::Rank *const (&ranks)[Q], ByteArray *const (&outputs)[Q], int row,
               int col0, int col1)
{
    const std::ptrdiff_t colStride = source.stride(1);
    const std::size_t runCount = offsets.leave.size();
    // Each lane keeps its own 256-bin histogram, and its own bin and cumulative count per
    // quantile.
    int histogram[Lanes][kLevelsMax];
    int bin[Lanes][Q];
    int cumulative[Lanes][Q];
    const unsigned char *origin[Lanes];
    unsigned char *out[Lanes][Q];
    std::ptrdiff_t outStride[Q];
    for (int q = 0; q < Q; ++q)
        outStride[q] = outputs[q]->stride(1);

    for (int lane = 0; lane < Lanes; ++lane) {
        origin[lane] = &source(row + lane + anchor(0), col0 + anchor(1));
        std::fill(histogram[lane], histogram[lane] + kLevelsMax, 0);
        for (std::ptrdiff_t offset : offsets.all)
            ++histogram[lane][origin[lane][offset]];
        for (int q = 0; q < Q; ++q) {
            bin[lane][q] = 0;
            // Starting at bin 0 with cumulative = histogram[0] sets up settle's invariant.
            cumulative[lane][q] = histogram[lane][0];
            out[lane][q] = &(*outputs[q])(row + lane, col0);
            *out[lane][q] = static_cast<unsigned char>(
                settle(histogram[lane], bin[lane][q], cumulative[lane][q], *ranks[q]));
        }
    }

    for (int col = col0 + 1; col <= col1; ++col) {
        for (int lane = 0; lane < Lanes; ++lane)
            origin[lane] += colStride;
        for (std::size_t k = 0; k < runCount; ++k) {
            const std::ptrdiff_t leaveOffset = offsets.leave[k];
            const std::ptrdiff_t enterOffset = offsets.enter[k];
            for (int lane = 0; lane < Lanes; ++lane) {
                const int leaving = origin[lane][leaveOffset];
                const int entering = origin[lane][enterOffset];
                --histogram[lane][leaving];
                ++histogram[lane][entering];
                // Keeps cumulative equal to the count at or below bin without rescanning the
                // histogram, so settle moves bin only as far as the change requires.
                for (int q = 0; q < Q; ++q)
                    cumulative[lane][q]
                        += int(entering <= bin[lane][q]) - int(leaving <= bin[lane][q]);
            }
        }
        for (int lane = 0; lane < Lanes; ++lane) {
            for (int q = 0; q < Q; ++q) {
                out[lane][q] += outStride[q];
                *out[lane][q] = static_cast<unsigned char>(
                    settle(histogram[lane], bin[lane][q], cumulative[lane][q], *ranks[q]));
            }
        }
    }
}

/// The sliding-histogram rank filter for Q quantiles of the same window.
template<int Q>
void slide(const ByteArray &source, const Index2 &anchor, const Rancour::Disk &disk,
           const Rancour::Rank *const (&ranks)[Q], const Rect &region,
           ByteArray *const (&outputs)[Q], ProgressScope &scope)
{
    constexpr int kLanes = 4;
    const int row0 = region.lbound(0);
    const int row1 = region.ubound(0);
    const int col0 = region.lbound(1);
    const int col1 = region.ubound(1);
    if (row0 > row1 || col0 > col1)
        return;
    // A window spans reach + 1 rows and columns from its anchored origin.
    const int reach = disk.diameter - 1;
    const Rect sourceDomain = tessel::utility::domainOf(source);
    // Checked once here so that every sample slideRows reads through its pointer offsets lies in
    // the source's domain.
    if (!covers(sourceDomain, row0 + anchor(0), row1 + anchor(0) + reach, col0 + anchor(1),
                col1 + anchor(1) + reach))
        throw std::invalid_argument("Rancour: the source does not hold every window sample");
    for (ByteArray *output : outputs)
        if (!covers(tessel::utility::domainOf(*output), row0, row1, col0, col1))
            throw std::invalid_argument("Rancour: the output does not cover the region");

    const DiskOffsets offsets(disk, source.stride(0), source.stride(1));
    int row = row0;
    while (row <= row1) {
        // Runs four rows at a time while four remain, then single rows; for example, 10 rows run
        // as 4, 4, 1, 1.
        const int lanes = row1 - row + 1 >= kLanes ? kLanes : 1;
        if (lanes == kLanes)
            slideRows<Q, kLanes>(source, anchor, offsets, ranks, outputs, row, col0, col1);
        else
            slideRows<Q, 1>(source, anchor, offsets, ranks, outputs, row, col0, col1);
        // Each finished row whose index is a multiple of 256 reports the fraction of rows done.
        for (int done = row; done < row + lanes; ++done)
            if ((done & kProgressRowMask) == 0)
                scope.report(float(done - row0 + 1) / float(row1 - row0 + 1));
        row += lanes;
    }
}

/// Gives the array the rectangle's domain (fresh storage).
ByteArray byteArrayOver(int row0, int row1, int col0, int col1)
{
    ByteArray array;
    tessel::utility::resizeTo(array, Rect(Index2(row0, col0), Index2(row1, col1)));
    return array;
}

/// Clamp to edge on the low side: the columns left of col0 repeat column col0 in every computed
/// row, and the rows above firstComputed repeat row firstComputed.
void replicateLowSide(ByteArray &array, int firstComputed, int col0)
{
    // Columns are filled first, so the rows copied next already carry their replicated left part.
    const int lastRow = array.ubound(0);
    for (int row = firstComputed; row <= lastRow; ++row)
        for (int col = array.lbound(1); col < col0; ++col)
            array(row, col) = array(row, col0);
    for (int row = array.lbound(0); row < firstComputed; ++row)
        for (int col = array.lbound(1); col <= array.ubound(1); ++col)
            array(row, col) = array(firstComputed, col);
}

} // namespace

// -------------------------------------------------------------------------------------------------

Rancour::Disk::Disk(int texture) : diameter(texture + 1), count(0)
{
    // Each row of the bounding square is split into runs of consecutive contained columns, and
    // count sums their lengths.
    for (int i = 0; i < diameter; ++i) {
        int j = 0;
        while (j < diameter) {
            if (!contains(i, j)) {
                ++j;
                continue;
            }
            const int j0 = j;
            while (j < diameter && contains(i, j))
                ++j;
            runs.push_back(Run {i, j0, j - 1});
            count += j - j0;
        }
    }
}

// The disk has diameter d = texture + 1 and radius d / 2 around the square's centre. Example:
// texture 3 gives d = 4, centre 1.5 and radius 2. Corner (0, 0) has 2.25 + 2.25 = 4.5 > 4 and is
// left out, while (0, 1) is in, giving 12 points in all.
bool Rancour::Disk::contains(int i, int j) const
{
    // Half-integers square exactly in double, so the test is exact.
    const double centre = (diameter - 1) / 2.0;
    const double radius = centre + 0.5;
    const double di = i - centre;
    const double dj = j - centre;
    return di * di + dj * dj <= radius * radius;
}

Rancour::Rank::Rank(int count, float quantile)
{
    // Single precision throughout: with t = 1/6 this puts k exactly halfway for both quantiles
    // of the 2 x 2 disk.
    count = std::max(count, 1);
    // position is the 1-based rank (N - 1) q + 1: quantile 0 gives rank 1, the minimum, and
    // quantile 1 gives rank N, the maximum.
    const float position = float(count - 1) * quantile + 1.0f;
    // Positions outside 1..N (or NaN) would index outside the samples.
    const float k = std::isnan(position) ? 1.0f : std::clamp(position, 1.0f, float(count));
    // lower and upper bracket k. Away from an integer they differ by one, and frac is k's distance
    // above lower.
    lower = std::clamp(int(std::floor(k + kRankSnap)), 1, count);
    upper = std::clamp(int(std::ceil(k - kRankSnap)), lower, count);
    frac = k - float(lower);
    // step[gap] is frac * gap rounded half up: the offset from the lower value when the next
    // occupied bin is gap bins above.
    for (std::size_t gap = 0; gap < step.size(); ++gap) {
        const float rounded = std::clamp(frac * float(gap) + 0.5f, 0.0f, 255.0f);
        step[gap] = static_cast<unsigned char>(rounded);
    }
}

Rancour::Rancour(const RgbaArray &image, Pixel6Array features, const Parameters &parameters)
    : image_(image), features_(features), parameters_(parameters),
      disk_(std::clamp(parameters.texture, 0, kMaxTexture)),
      lowRank_(disk_.count, std::isfinite(parameters.percentile) ? parameters.percentile : 0.0f),
      highRank_(disk_.count,
                std::isfinite(parameters.percentile) ? 1.0f - parameters.percentile : 1.0f)
{
    // The member initialisers run first; they clamp texture and replace a non-finite percentile
    // only so that disk_ and the ranks can be built, and out-of-range values still throw here.
    if (parameters.texture < 0 || parameters.texture > kMaxTexture)
        throw std::invalid_argument("Rancour: texture out of range");
    if (parameters.maxBits < 0 || parameters.maxBits > kMaxBits)
        throw std::invalid_argument("Rancour: maxBits out of range");
    if (!(parameters.percentile >= 0.0f && parameters.percentile <= 1.0f))
        throw std::invalid_argument("Rancour: percentile out of range");
    const Rect domain = tessel::utility::domainOf(image_);
    if (!tessel::utility::isEmpty(domain)
        && !covers(tessel::utility::domainOf(features_), domain.lbound(0), domain.ubound(0),
                   domain.lbound(1), domain.ubound(1)))
        throw std::invalid_argument("Rancour: the feature image does not cover the image");
}

void Rancour::filterChannel(int channel, int openingComponent, int closingComponent, int firstRow,
                            int lastRow, ProgressScope scope)
{
    if (channel < 0 || channel >= kChannels || openingComponent < 0
        || openingComponent >= kComponents || closingComponent < 0
        || closingComponent >= kComponents)
        throw std::invalid_argument("Rancour: channel or component out of range");
    const Rect domain = tessel::utility::domainOf(image_);
    // An empty row range returns before the bounds check, so it is accepted even outside the
    // image.
    if (firstRow > lastRow)
        return;
    if (firstRow < domain.lbound(0) || lastRow > domain.ubound(0))
        throw std::invalid_argument("Rancour: rows outside the image");
    if (domain.lbound(1) > domain.ubound(1))
        return;

    // A texture of 0 copies the raw channel value into both components, with no filtering or
    // quantisation.
    if (parameters_.texture == 0) {
        copyChannel(channel, openingComponent, closingComponent, firstRow, lastRow);
        return;
    }

    // Steps: quantise with clamped edges; first pass over p + D into the low and high quantile
    // images; clamp those on their low side; second pass over p - D.
    const int reach = disk_.diameter - 1;
    const int col0 = domain.lbound(1);
    const int col1 = domain.ubound(1);
    // The first pass also filters up to reach rows above firstRow, which the second pass reads.
    // These come from real image rows, and only at the image's top edge are rows replicated
    // instead.
    const int firstComputed = std::max(firstRow - reach, domain.lbound(0));

    // The extra reach rows below lastRow, and the reach columns right of col1, feed the windows of
    // the band's last rows and columns.
    const ByteArray quantised = quantisedRows(channel, firstComputed, lastRow + reach);
    // low and high start reach rows and columns before the band, covering the mirrored disk's
    // reach in the second pass.
    ByteArray low = byteArrayOver(firstRow - reach, lastRow, col0 - reach, col1);
    ByteArray high = byteArrayOver(firstRow - reach, lastRow, col0 - reach, col1);
    const Rect computed(Index2(firstComputed, col0), Index2(lastRow, col1));
    rankFilterPair(quantised, Index2(0, 0), disk_, lowRank_, highRank_, computed, low, high,
                   scope.subScope(kFirstPassEnd));
    replicateLowSide(low, firstComputed, col0);
    replicateLowSide(high, firstComputed, col0);

    // p - D is the disk itself anchored n - 1 pixels up and left, because D is symmetric.
    const Index2 mirrored(-reach, -reach);
    const Rect band(Index2(firstRow, col0), Index2(lastRow, col1));
    ByteArray result = byteArrayOver(firstRow, lastRow, col0, col1);
    // Opening: the high quantile of the low-quantile image. With percentile 0 the ranks are the
    // minimum and the maximum, so this pass gives the grey opening by the disk and the next pass
    // its closing.
    rankFilter(low, mirrored, disk_, highRank_, band, result, scope.subScope(kOpeningEnd));
    // result is reused, so the opening is written out before the closing pass overwrites it.
    writeComponent(result, openingComponent, firstRow, lastRow);
    rankFilter(high, mirrored, disk_, lowRank_, band, result, scope.subScope(kClosingEnd));
    writeComponent(result, closingComponent, firstRow, lastRow);
}

void Rancour::rankFilter(const ByteArray &source, const Index2 &anchor, const Disk &disk,
                         const Rank &rank, const Rect &region, ByteArray &output,
                         ProgressScope scope)
{
    // Single-element arrays let the one-quantile case share slide's template.
    const Rank *const ranks[1] = {&rank};
    ByteArray *const outputs[1] = {&output};
    slide<1>(source, anchor, disk, ranks, region, outputs, scope);
}

void Rancour::rankFilterPair(const ByteArray &source, const Index2 &anchor, const Disk &disk,
                             const Rank &rank0, const Rank &rank1, const Rect &region,
                             ByteArray &output0, ByteArray &output1, ProgressScope scope)
{
    const Rank *const ranks[2] = {&rank0, &rank1};
    ByteArray *const outputs[2] = {&output0, &output1};
    // Both quantiles come from one histogram per window, so the source is scanned once for both.
    slide<2>(source, anchor, disk, ranks, region, outputs, scope);
}

void Rancour::copyChannel(int channel, int openingComponent, int closingComponent, int firstRow,
                          int lastRow)
{
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = image_.lbound(1); col <= image_.ubound(1); ++col) {
            const unsigned char value = image_(row, col)(channel);
            Pixel6 &pixel = features_(row, col);
            pixel(openingComponent) = value;
            pixel(closingComponent) = value;
        }
    }
}

ByteArray Rancour::quantisedRows(int channel, int firstRow, int lastRow) const
{
    const Rect domain = tessel::utility::domainOf(image_);
    const int col0 = domain.lbound(1);
    const int col1 = domain.ubound(1);
    const int reach = disk_.diameter - 1;
    // Keeps the top maxBits bits; for example, maxBits 3 below kMaxBits shifts right by 3.
    const int shift = kMaxBits - parameters_.maxBits;
    ByteArray quantised = byteArrayOver(firstRow, lastRow, col0, col1 + reach);
    for (int row = firstRow; row <= lastRow; ++row) {
        // Rows outside the image repeat its nearest row, which clamps the first pass's windows at
        // the bottom edge.
        const int imageRow = std::clamp(row, domain.lbound(0), domain.ubound(0));
        const Rgba8 *source = &image_(imageRow, col0);
        unsigned char *target = &quantised(row, col0);
        const std::ptrdiff_t sourceStep = image_.stride(1);
        for (int col = col0; col <= col1; ++col, source += sourceStep)
            *target++ = static_cast<unsigned char>((*source)(channel) >> shift);
        // The reach columns right of col1 repeat the last column, which clamps windows at the
        // right edge.
        const unsigned char edge = quantised(row, col1);
        for (int col = col1 + 1; col <= col1 + reach; ++col)
            quantised(row, col) = edge;
    }
    return quantised;
}

void Rancour::writeComponent(const ByteArray &values, int component, int firstRow, int lastRow)
{
    const int col0 = image_.lbound(1);
    const int col1 = image_.ubound(1);
    const std::ptrdiff_t step = features_.stride(1);
    // Only the chosen component of each pixel is written; the other five keep their values.
    for (int row = firstRow; row <= lastRow; ++row) {
        Pixel6 *target = &features_(row, col0);
        const unsigned char *source = &values(row, col0);
        for (int col = col0; col <= col1; ++col, target += step)
            (*target)(component) = *source++;
    }
}

} // namespace classification
