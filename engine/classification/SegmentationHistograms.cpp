// Stage 1 of the segmentation: per-cell, per-channel value histograms, summed over a square window
// of neighbouring cells.
//
// The window sums are separable: along the rows of cells, then along the columns. The work runs on
// the worker pool as items of one channel and one band of cell rows (raw histograms and row sums)
// and then of one channel and one band of cell columns (column sums and the finished histograms).
// While they are computed the histograms live in packed 64-bit storage, so that neither the many
// merges of the window sums allocate nor large windows of bright cells overflow; only the finished
// histograms are written into the cell histogram array.

#include "engine/classification/Bands.h"
#include "engine/classification/Segmentation.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace classification {

using tessel::utility::Index2;
using tessel::utility::Pixel6Array;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

namespace {

using Weight = std::int64_t;
using Histogram1D = Segmentation<6, 0>::Histogram1D;
using Parameters = Segmentation<6, 0>::Parameters;

constexpr int kPixelWeight = 1024; ///< total weight of one pixel's range interval
constexpr int kMedianIntervalWeight = 512; ///< weight of each of the two median intervals
constexpr int kMinShift = 0;
constexpr int kMaxMinShift = 30;
constexpr int kMaxShift = 31; ///< keeps every shift of an int defined
constexpr int kByteValues = 256;

enum class Interpolation { Range = 0, RangeFast = 1, Median = 2, MedianFast = 3 };

// ---------------------------------------------------------------------------------------------
// Bin layout and packed histograms

/// floor(log2(value)) of a positive value: the binary exponent that logb gives for it.
int binaryExponent(unsigned long long value)
{
    int exponent = 0;
    while (value >>= 1)
        ++exponent;
    return exponent;
}

int shiftFor(int min, int max, int bits, int minShift)
{
    const long long spread = std::max<long long>(static_cast<long long>(max) - min, 1);
    const int exponent = binaryExponent(static_cast<unsigned long long>(spread));
    return std::min(std::max(exponent - bits + 1, minShift), kMaxShift);
}

/// Range and bin width of a histogram (the bins themselves live elsewhere).
struct BinLayout
{
    int min = 0;
    int max = 0;
    int shift = 0;

    int first() const { return min >> shift; }
    int last() const { return max >> shift; }
    int count() const { return last() - first() + 1; }
};

BinLayout layoutFor(int min, int max, int bits)
{
    return BinLayout {min, max, shiftFor(min, max, bits, kMinShift)};
}

BinLayout unionLayout(const BinLayout &a, const BinLayout &b, int bits)
{
    return layoutFor(std::min(a.min, b.min), std::max(a.max, b.max), bits);
}

/// The most bins a histogram of byte values can have: 2^bits + 1, and never more than 256.
int maxBinCount(int bits)
{
    return bits >= 8 ? kByteValues : (1 << bits) + 1;
}

/// Histograms of one grid with their bins packed one after the other.
class PackedHistograms
{
public:
    /// Takes the layouts and allocates zeroed bins for them.
    void allocate(std::vector<BinLayout> layouts)
    {
        layouts_ = std::move(layouts);
        offsets_.resize(layouts_.size() + 1);
        offsets_[0] = 0;
        for (std::size_t i = 0; i < layouts_.size(); ++i)
            offsets_[i + 1] = offsets_[i] + std::size_t(layouts_[i].count());
        bins_.assign(offsets_.back(), 0);
    }

    const BinLayout &layout(std::size_t cell) const { return layouts_[cell]; }
    const std::vector<BinLayout> &layouts() const { return layouts_; }
    /// Bin b of the cell is element b - layout(cell).first().
    Weight *bins(std::size_t cell) { return bins_.data() + offsets_[cell]; }
    const Weight *bins(std::size_t cell) const { return bins_.data() + offsets_[cell]; }

private:
    std::vector<BinLayout> layouts_;
    std::vector<std::size_t> offsets_;
    std::vector<Weight> bins_;
};

/// Adds a histogram into one whose range covers it; re-binning by right shifts composes, so sums
/// do not depend on the order in which they are formed.
void addRebinned(const BinLayout &from, const Weight *fromBins, const BinLayout &to, Weight *toBins)
{
    const int rebin = to.shift - from.shift;
    const int toFirst = to.first();
    const int count = from.count();
    const int fromFirst = from.first();
    for (int i = 0; i < count; ++i)
        toBins[((fromFirst + i) >> rebin) - toFirst] += fromBins[i];
}

void mergeInto(const BinLayout &a, const Weight *aBins, const BinLayout &b, const Weight *bBins,
               const BinLayout &to, Weight *toBins)
{
    std::fill(toBins, toBins + to.count(), Weight(0));
    addRebinned(a, aBins, to, toBins);
    addRebinned(b, bBins, to, toBins);
}

// ---------------------------------------------------------------------------------------------
// Cell geometry

/// The cell grid over an image domain: the domain's bounds divided by the resolution.
struct CellGrid
{
    Rect image;
    int resolution;
    Index2 lo;
    Index2 hi;

    CellGrid(const Rect &imageDomain, int cellResolution)
        : image(imageDomain), resolution(cellResolution),
          lo(imageDomain.lbound(0) / cellResolution, imageDomain.lbound(1) / cellResolution),
          hi(imageDomain.ubound(0) / cellResolution, imageDomain.ubound(1) / cellResolution)
    {
    }

    int rows() const { return hi(0) - lo(0) + 1; }
    int columns() const { return hi(1) - lo(1) + 1; }
    std::size_t cellCount() const { return std::size_t(rows()) * std::size_t(columns()); }
    Rect rect() const { return Rect(lo, hi); }

    /// The top-left pixels of the 2 x 2 blocks of cell index i along axis: [begin, end). The
    /// image's last row and column are only ever the lower or right pixel of a block.
    void blockSpan(int axis, int i, int &begin, int &end) const
    {
        const long long cellStart = static_cast<long long>(i) * resolution;
        begin = int(std::max<long long>(image.lbound(axis), cellStart));
        end = int(std::min<long long>(image.ubound(axis), cellStart + resolution));
    }

    /// The cell's own pixels along axis: [first, last], possibly empty.
    void pixelSpan(int axis, int i, int &first, int &last) const
    {
        const long long cellStart = static_cast<long long>(i) * resolution;
        first = int(std::max<long long>(image.lbound(axis), cellStart));
        last = int(std::min<long long>(image.ubound(axis), cellStart + resolution - 1));
    }
};

/// One channel of the feature image, read in place (no copy), addressed by image (row, column).
class ChannelPlane
{
public:
    ChannelPlane(const Pixel6Array &features, int channel, const Rect &domain)
        : lo_(domain.lbound()),
          rowStep_(std::ptrdiff_t(sizeof(tessel::utility::Pixel6)) * features.stride(0)),
          columnStep_(std::ptrdiff_t(sizeof(tessel::utility::Pixel6)) * features.stride(1))
    {
        // An empty domain has no pixel to address; at() is never called for it.
        if (domain.ubound(0) >= domain.lbound(0) && domain.ubound(1) >= domain.lbound(1))
            first_ = &features(lo_)(channel);
    }

    /// Where the value at (y, x) lies; the next value along the row is columnStep() further.
    const unsigned char *at(int y, int x) const
    {
        return first_ + rowStep_ * (y - lo_(0)) + columnStep_ * (x - lo_(1));
    }
    std::ptrdiff_t columnStep() const { return columnStep_; }

    /// Lowest and highest value over rows [y0, y1] and columns [x0, x1] (both non-empty).
    void range(int y0, int y1, int x0, int x1, int &low, int &high) const
    {
        low = INT_MAX;
        high = INT_MIN;
        for (int y = y0; y <= y1; ++y) {
            const unsigned char *value = at(y, x0);
            for (int x = x0; x <= x1; ++x, value += columnStep_) {
                low = std::min(low, int(*value));
                high = std::max(high, int(*value));
            }
        }
    }

private:
    Index2 lo_;
    std::ptrdiff_t rowStep_;
    std::ptrdiff_t columnStep_;
    const unsigned char *first_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Filling one cell

/// Per-value weights (weight * 2^shift) / max(high - low, 1) for every interval length of byte
/// values and every shift a histogram of byte values can have, so that filling needs no division.
class SpreadTable
{
public:
    static constexpr int kMaxByteShift = 8; ///< logb(255) + 1 with bits 0

    explicit SpreadTable(int weight) : weight_(weight)
    {
        for (int shift = 0; shift <= kMaxByteShift; ++shift)
            for (int length = 0; length < kByteValues; ++length)
                perValue_[std::size_t(shift)][std::size_t(length)]
                    = (weight << shift) / std::max(length, 1);
    }

    int weight() const { return weight_; }
    int perValue(int shift, int length) const
    {
        return perValue_[std::size_t(shift)][std::size_t(length)];
    }

private:
    int weight_;
    std::array<std::array<int, kByteValues>, kMaxByteShift + 1> perValue_;
};

/// Adds the value interval [low, high] with the table's total weight, split exactly over the
/// values: a bin receives (number of its values in the interval * per-value weight) >> shift.
inline void spreadExact(Weight *bins, int first, int shift, int low, int high,
                        const SpreadTable &table)
{
    const int perValue = table.perValue(shift, high - low);
    const int binLow = low >> shift;
    const int binHigh = high >> shift;
    if (binLow == binHigh) {
        bins[binLow - first] += ((high - low + 1) * perValue) >> shift;
        return;
    }
    bins[binLow - first] += ((((binLow + 1) << shift) - low) * perValue) >> shift;
    for (int b = binLow + 1; b < binHigh; ++b)
        bins[b - first] += perValue;
    bins[binHigh - first] += ((high - (binHigh << shift) + 1) * perValue) >> shift;
}

/// Adds the interval as whole bins: weight / max(bins spanned - 1, 1) in each.
inline void spreadFast(Weight *bins, int first, int shift, int low, int high,
                       const SpreadTable &table)
{
    const int binLow = low >> shift;
    const int binHigh = high >> shift;
    const Weight perBin = table.weight() / std::max(binHigh - binLow, 1);
    for (int b = binLow; b <= binHigh; ++b)
        bins[b - first] += perBin;
}

void sortFour(int v[4])
{
    auto order = [](int &a, int &b) {
        if (b < a)
            std::swap(a, b);
    };
    order(v[0], v[1]);
    order(v[2], v[3]);
    order(v[0], v[2]);
    order(v[1], v[3]);
    order(v[1], v[2]);
}

/// The cell's range: of its 2 x 2 blocks when it has any, else of its own pixels (a flat
/// histogram over the values the cell actually covers), else [0, 0].
BinLayout rawLayout(const CellGrid &grid, const ChannelPlane &plane, int gi, int gj, int bits)
{
    int y0, y1, x0, x1;
    grid.blockSpan(0, gi, y0, y1);
    grid.blockSpan(1, gj, x0, x1);
    int low = 0;
    int high = 0;
    if (y0 < y1 && x0 < x1) {
        plane.range(y0, y1, x0, x1, low, high);
    } else {
        grid.pixelSpan(0, gi, y0, y1);
        grid.pixelSpan(1, gj, x0, x1);
        if (y0 <= y1 && x0 <= x1)
            plane.range(y0, y1, x0, x1, low, high);
    }
    return layoutFor(low, high, bits);
}

/// The weight tables of the two interval kinds.
struct SpreadTables
{
    SpreadTable pixel {kPixelWeight};
    SpreadTable medianInterval {kMedianIntervalWeight};
};

/// Adds every 2 x 2 block whose top-left pixel lies in rows [y0, y1) and columns [x0, x1).
template<Interpolation Mode>
void fillBlocks(const ChannelPlane &plane, int y0, int y1, int x0, int x1, const BinLayout &layout,
                Weight *bins, const SpreadTables &tables)
{
    constexpr bool kFast = Mode == Interpolation::RangeFast || Mode == Interpolation::MedianFast;
    constexpr bool kRange = Mode == Interpolation::Range || Mode == Interpolation::RangeFast;
    auto spread
        = [](Weight *target, int from, int by, int low, int high, const SpreadTable &table) {
              if constexpr (kFast)
                  spreadFast(target, from, by, low, high, table);
              else
                  spreadExact(target, from, by, low, high, table);
          };
    const int first = layout.first();
    const int shift = layout.shift;
    const std::ptrdiff_t step = plane.columnStep();
    for (int y = y0; y < y1; ++y) {
        const unsigned char *upper = plane.at(y, x0);
        const unsigned char *lower = plane.at(y + 1, x0);
        for (int x = x0; x < x1; ++x, upper += step, lower += step) {
            int v[4] = {upper[0], upper[step], lower[0], lower[step]};
            if constexpr (kRange) {
                const int low = std::min(std::min(v[0], v[1]), std::min(v[2], v[3]));
                const int high = std::max(std::max(v[0], v[1]), std::max(v[2], v[3]));
                spread(bins, first, shift, low, high, tables.pixel);
            } else {
                sortFour(v);
                spread(bins, first, shift, v[0], (v[1] + v[2]) / 2, tables.medianInterval);
                spread(bins, first, shift, (v[1] + v[2] + 1) / 2, v[3], tables.medianInterval);
            }
        }
    }
}

void fillRawCell(const CellGrid &grid, const ChannelPlane &plane, int gi, int gj,
                 Interpolation mode, const BinLayout &layout, Weight *bins,
                 const SpreadTables &tables)
{
    int y0, y1, x0, x1;
    grid.blockSpan(0, gi, y0, y1);
    grid.blockSpan(1, gj, x0, x1);
    if (y0 >= y1 || x0 >= x1) {
        const Weight flat = kPixelWeight / layout.count();
        std::fill(bins, bins + layout.count(), flat);
        return;
    }
    switch (mode) {
    case Interpolation::Range:
        fillBlocks<Interpolation::Range>(plane, y0, y1, x0, x1, layout, bins, tables);
        break;
    case Interpolation::RangeFast:
        fillBlocks<Interpolation::RangeFast>(plane, y0, y1, x0, x1, layout, bins, tables);
        break;
    case Interpolation::Median:
        fillBlocks<Interpolation::Median>(plane, y0, y1, x0, x1, layout, bins, tables);
        break;
    case Interpolation::MedianFast:
        fillBlocks<Interpolation::MedianFast>(plane, y0, y1, x0, x1, layout, bins, tables);
        break;
    }
}

/// The raw histograms of the grid's cell rows [rowBegin, rowEnd) (counted from the grid's first
/// row), packed row by row.
PackedHistograms rawHistograms(const CellGrid &grid, const ChannelPlane &plane, Interpolation mode,
                               int bits, const SpreadTables &tables, int rowBegin, int rowEnd)
{
    std::vector<BinLayout> layouts;
    layouts.reserve(std::size_t(rowEnd - rowBegin) * std::size_t(grid.columns()));
    for (int gi = grid.lo(0) + rowBegin; gi < grid.lo(0) + rowEnd; ++gi)
        for (int gj = grid.lo(1); gj <= grid.hi(1); ++gj)
            layouts.push_back(rawLayout(grid, plane, gi, gj, bits));

    PackedHistograms cells;
    cells.allocate(std::move(layouts));
    std::size_t cell = 0;
    for (int gi = grid.lo(0) + rowBegin; gi < grid.lo(0) + rowEnd; ++gi)
        for (int gj = grid.lo(1); gj <= grid.hi(1); ++gj, ++cell)
            fillRawCell(grid, plane, gi, gj, mode, cells.layout(cell), cells.bins(cell), tables);
    return cells;
}

// ---------------------------------------------------------------------------------------------
// Window sums along one grid axis (running forward and backward merges per block of w cells)

/// Where one cell's histogram lies.
struct CellRef
{
    const BinLayout *layout;
    const Weight *bins;
};

/// Cells whose whole window fits: [firstValid, lastValid]; the others copy the nearest of them.
struct WindowSpan
{
    int window;
    int firstValid;
    int lastValid;

    WindowSpan(int overlap, int length)
        : window(int(std::min<long long>(2LL * overlap + 1, length))), firstValid(window / 2),
          lastValid(length - 1 - (window - 1 - window / 2))
    {
    }

    int windowStart(int k) const { return std::clamp(k, firstValid, lastValid) - window / 2; }
};

/// Running merges of one line, with a fixed number of bins per entry.
class RunningMerges
{
public:
    RunningMerges(int length, int stride)
        : stride_(std::size_t(stride)), layouts_(std::size_t(length)),
          bins_(std::size_t(length) * std::size_t(stride))
    {
    }

    BinLayout &layout(int k) { return layouts_[std::size_t(k)]; }
    Weight *bins(int k) { return bins_.data() + std::size_t(k) * stride_; }

    void copyFrom(int k, const CellRef &cell)
    {
        layouts_[std::size_t(k)] = *cell.layout;
        std::copy(cell.bins, cell.bins + cell.layout->count(), bins(k));
    }

    void mergeFrom(int k, const BinLayout &a, const Weight *aBins, const BinLayout &b,
                   const Weight *bBins, int bits)
    {
        layouts_[std::size_t(k)] = unionLayout(a, b, bits);
        mergeInto(a, aBins, b, bBins, layout(k), bins(k));
    }

private:
    std::size_t stride_;
    std::vector<BinLayout> layouts_;
    std::vector<Weight> bins_;
};

/// Window sums along the lines [lineBegin, lineEnd), each `length` cells long, of a grid whose
/// cell k of line l is in(l, k). The result holds those lines only, packed line by line: cell k
/// of line l is (l - lineBegin) * length + k. Every line is summed on its own.
template<class Source>
PackedHistograms sumAlongLines(const Source &in, int lineBegin, int lineEnd, int length,
                               int overlap, int bits)
{
    const WindowSpan span(overlap, length);
    const int w = span.window;
    auto outCell = [&](int line, int k) {
        return std::size_t(line - lineBegin) * std::size_t(length) + std::size_t(k);
    };

    // Every window's range is the union of its cells' ranges.
    std::vector<BinLayout> layouts(std::size_t(lineEnd - lineBegin) * std::size_t(length));
    for (int line = lineBegin; line < lineEnd; ++line) {
        for (int k = 0; k < length; ++k) {
            const int s = span.windowStart(k);
            BinLayout layout = *in(line, s).layout;
            for (int m = s + 1; m < s + w; ++m)
                layout = unionLayout(layout, *in(line, m).layout, bits);
            layouts[outCell(line, k)] = layout;
        }
    }
    PackedHistograms out;
    out.allocate(std::move(layouts));

    RunningMerges forward(length, maxBinCount(bits));
    RunningMerges backward(length, maxBinCount(bits));
    for (int line = lineBegin; line < lineEnd; ++line) {
        for (int blockStart = 0; blockStart < length; blockStart += w) {
            const int blockEnd = std::min(blockStart + w, length) - 1;
            forward.copyFrom(blockStart, in(line, blockStart));
            for (int k = blockStart + 1; k <= blockEnd; ++k) {
                const CellRef cell = in(line, k);
                forward.mergeFrom(k, forward.layout(k - 1), forward.bins(k - 1), *cell.layout,
                                  cell.bins, bits);
            }
            backward.copyFrom(blockEnd, in(line, blockEnd));
            for (int k = blockEnd - 1; k >= blockStart; --k) {
                const CellRef cell = in(line, k);
                backward.mergeFrom(k, *cell.layout, cell.bins, backward.layout(k + 1),
                                   backward.bins(k + 1), bits);
            }
        }

        for (int k = span.firstValid; k <= span.lastValid; ++k) {
            const int s = k - w / 2;
            const int e = s + w - 1;
            const std::size_t cell = outCell(line, k);
            Weight *target = out.bins(cell);
            if (s % w == 0)
                std::copy(forward.bins(e), forward.bins(e) + out.layout(cell).count(), target);
            else
                mergeInto(backward.layout(s), backward.bins(s), forward.layout(e), forward.bins(e),
                          out.layout(cell), target);
        }
        for (int k = 0; k < length; ++k) {
            if (k >= span.firstValid && k <= span.lastValid)
                continue;
            const std::size_t source
                = outCell(line, std::clamp(k, span.firstValid, span.lastValid));
            std::copy(out.bins(source), out.bins(source) + out.layout(source).count(),
                      out.bins(outCell(line, k)));
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Bands

/// Splits `lines` grid lines into bands of consecutive lines: about kBandsPerAxis of them, all of
/// one size but the last, which may be shorter. The split depends on the grid alone, never on the
/// number of worker threads.
class BandSplit
{
public:
    static constexpr int kBandsPerAxis = 16;

    explicit BandSplit(int lines)
        : lines_(lines), bandLines_(std::max((lines + kBandsPerAxis - 1) / kBandsPerAxis, 1))
    {
    }

    int count() const { return (lines_ + bandLines_ - 1) / bandLines_; }
    int begin(int band) const { return band * bandLines_; }
    int end(int band) const { return std::min(begin(band) + bandLines_, lines_); }
    int bandOf(int line) const { return line / bandLines_; }

private:
    int lines_;
    int bandLines_;
};

/// One channel's histograms over the whole grid as bands of cell rows, each packed on its own.
class RowBands
{
public:
    RowBands(int rows, int columns) : split_(rows), columns_(columns), bands_(split_.count()) { }

    const BandSplit &split() const { return split_; }
    void set(int band, PackedHistograms cells) { bands_[std::size_t(band)] = std::move(cells); }

    /// The cell in grid row `row` and column `column`, both counted from 0.
    CellRef at(int row, int column) const
    {
        const int band = split_.bandOf(row);
        const PackedHistograms &cells = bands_[std::size_t(band)];
        const std::size_t cell
            = std::size_t(row - split_.begin(band)) * std::size_t(columns_) + std::size_t(column);
        return CellRef {&cells.layout(cell), cells.bins(cell)};
    }

private:
    BandSplit split_;
    int columns_;
    std::vector<PackedHistograms> bands_;
};

// ---------------------------------------------------------------------------------------------
// Finished histograms

/// Hands out the bins of finished histograms as slices of a few shared Blitz blocks, so that a
/// band of cells costs a few allocations instead of one per cell. Each histogram refers to its own
/// slice only, and a block lives as long as any histogram refers to it.
class BinSlices
{
public:
    /// The most bins in one block: well inside the int extents of a Blitz array.
    static constexpr int kMaxBlockBins = 1 << 24;

    /// For histograms with `total` bins together.
    explicit BinSlices(std::size_t total) : remaining_(total) { }

    /// bins becomes the next `count` bins (count <= remaining), indexed from `first`.
    void take(blitz::Array<int, 1> &bins, int first, int count)
    {
        if (next_ + count > block_.extent(0)) {
            // A new block even when it has the old one's size: resize() would keep that.
            block_.reference(
                blitz::Array<int, 1>(int(std::min<std::size_t>(remaining_, kMaxBlockBins))));
            next_ = 0;
        }
        // Narrowing in place shares the block without a temporary array (one reference count
        // update instead of three).
        bins.reference(block_);
        bins.slice(0, blitz::Range(next_, next_ + count - 1));
        bins.reindexSelf(blitz::TinyVector<int, 1>(first));
        next_ += count;
        remaining_ -= std::size_t(count);
    }

private:
    std::size_t remaining_;
    blitz::Array<int, 1> block_;
    int next_ = 0;
};

/// Writes a finished window sum into a cell histogram: the bins become densities per value (the
/// sums divided by the bin width), and the end bins never drop to zero. The range and shift are
/// those that setRange gives for the sum's range.
void storeHistogram(const CellRef &cell, BinSlices &slices, Histogram1D &histogram)
{
    const BinLayout &layout = *cell.layout;
    const int count = layout.count();
    slices.take(histogram.bins, layout.first(), count);
    histogram.min = layout.min;
    histogram.max = layout.max;
    histogram.shift = layout.shift;
    int *bins = histogram.bins.data();
    for (int i = 0; i < count; ++i)
        bins[i] = int(std::min<Weight>(cell.bins[i] >> layout.shift, INT_MAX));
    bins[0] = std::max(bins[0], 1);
    bins[count - 1] = std::max(bins[count - 1], 1);
    histogram.firstHill = 0;
    histogram.endHill = 0;
    histogram.bestValley = -1;
}

// ---------------------------------------------------------------------------------------------
// Default histograms

/// Bins of default histograms: one zero bin each, handed out as slices of small shared Blitz
/// blocks, so that a large array of default histograms neither allocates nor faults in a block per
/// histogram. Every histogram still has a bin of its own; a block lives as long as any histogram
/// refers to it. One per thread, so handing out needs no lock.
class DefaultBins
{
public:
    static constexpr int kBlockBins = 64;

    /// bins becomes one zero bin of its own, bin 0.
    void take(blitz::Array<int, 1> &bins)
    {
        if (next_ == block_.extent(0)) {
            block_.reference(blitz::Array<int, 1>(kBlockBins));
            block_ = 0;
            next_ = 0;
        }
        bins.reference(block_);
        bins.slice(0, blitz::Range(next_, next_));
        bins.reindexSelf(blitz::TinyVector<int, 1>(0));
        ++next_;
    }

private:
    blitz::Array<int, 1> block_;
    int next_ = 0;
};

thread_local DefaultBins defaultBins;

// ---------------------------------------------------------------------------------------------
// The stage's work items

/// The histograms of the stale channels, computed in two rounds of independent work items, each
/// writing only its own part: first (channel, band of cell rows) makes the raw histograms of its
/// rows and sums them along the rows; then (channel, band of cell columns) sums along its columns
/// and writes the finished histograms of its cells. Every cell's sums are formed exactly as they
/// would be for the whole grid at once, so neither the bands nor the number of workers change a
/// result.
class HistogramRounds
{
public:
    using CellHistogramArray = Segmentation<6, 0>::CellHistogramArray;

    /// `channels`: the channels whose histograms are stale, in the order they are handed out.
    HistogramRounds(const Pixel6Array &features, const Rect &domain, const Parameters &parameters,
                    std::vector<int> channels)
        : features_(features), domain_(domain), grid_(domain, parameters.resolution),
          mode_(Interpolation(parameters.interpolation)), bits_(parameters.colourBits),
          overlap_(parameters.overlap), channels_(std::move(channels))
    {
        for (std::size_t i = 0; i < channels_.size(); ++i)
            rowSums_.emplace_back(grid_.rows(), grid_.columns());
    }

    /// Round one. As the dispenser reaches each of the six channels, stale or not, in the order
    /// kLevels - 1 .. 0, it reports that channel's share of `scope` (1/6, 2/6, .. 1).
    void sumRows(ProgressScope &scope)
    {
        struct Item
        {
            int slot; ///< index into channels_, -1 for a current channel (nothing to do)
            int band;
            bool announces; ///< the first item of its channel
        };
        std::vector<Item> items;
        const int bands = BandSplit(grid_.rows()).count();
        for (int channel = kChannels - 1; channel >= 0; --channel) {
            const auto stale = std::find(channels_.begin(), channels_.end(), channel);
            if (stale == channels_.end()) {
                items.push_back(Item {-1, 0, true});
                continue;
            }
            for (int band = 0; band < bands; ++band)
                items.push_back(Item {int(stale - channels_.begin()), band, band == 0});
        }

        int announced = 0;
        runInBands(
            0, int(items.size()) - 1, 1,
            [&](int begin, int end) {
                for (int i = begin; i < end; ++i)
                    if (items[std::size_t(i)].announces && scope.sink())
                        scope.report(float(++announced) / float(kChannels));
            },
            [&](int begin, int end) {
                for (int i = begin; i < end; ++i)
                    if (items[std::size_t(i)].slot >= 0)
                        sumRowBand(items[std::size_t(i)].slot, items[std::size_t(i)].band);
            });
    }

    /// Round two: writes channel k's histograms of every cell into cells(gi, gj)(k).
    void sumColumnsInto(CellHistogramArray &cells)
    {
        const int bands = BandSplit(grid_.columns()).count();
        const int itemCount = int(channels_.size()) * bands;
        runInBands(
            0, itemCount - 1, 1, [](int, int) {},
            [&](int begin, int end) {
                for (int i = begin; i < end; ++i)
                    sumColumnBand(i / bands, i % bands, cells);
            });
    }

private:
    static constexpr int kChannels = Segmentation<6, 0>::kLevels;

    /// The raw histograms of one band of cell rows, summed along the rows when windows overlap.
    void sumRowBand(int slot, int band)
    {
        const ChannelPlane plane(features_, channels_[std::size_t(slot)], domain_);
        const BandSplit &split = rowSums_[std::size_t(slot)].split();
        const int rowBegin = split.begin(band);
        const int rowEnd = split.end(band);
        PackedHistograms raw = rawHistograms(grid_, plane, mode_, bits_, tables_, rowBegin, rowEnd);
        if (overlap_ == 0) {
            rowSums_[std::size_t(slot)].set(band, std::move(raw));
            return;
        }
        const int columns = grid_.columns();
        auto cell = [&raw, rowBegin, columns](int row, int k) {
            const std::size_t index
                = std::size_t(row - rowBegin) * std::size_t(columns) + std::size_t(k);
            return CellRef {&raw.layout(index), raw.bins(index)};
        };
        rowSums_[std::size_t(slot)].set(
            band, sumAlongLines(cell, rowBegin, rowEnd, columns, overlap_, bits_));
    }

    /// Sums one band of cell columns along the columns and writes the finished histograms.
    void sumColumnBand(int slot, int band, CellHistogramArray &cells) const
    {
        const RowBands &rowSums = rowSums_[std::size_t(slot)];
        const BandSplit split(grid_.columns());
        const int columnBegin = split.begin(band);
        const int columnEnd = split.end(band);
        const int rows = grid_.rows();

        PackedHistograms summed;
        if (overlap_ > 0) {
            auto cell = [&rowSums](int column, int k) { return rowSums.at(k, column); };
            summed = sumAlongLines(cell, columnBegin, columnEnd, rows, overlap_, bits_);
        }
        auto finished = [&](int row, int column) {
            if (overlap_ == 0)
                return rowSums.at(row, column);
            const std::size_t index
                = std::size_t(column - columnBegin) * std::size_t(rows) + std::size_t(row);
            return CellRef {&summed.layout(index), summed.bins(index)};
        };

        std::size_t total = 0;
        for (int row = 0; row < rows; ++row)
            for (int column = columnBegin; column < columnEnd; ++column)
                total += std::size_t(finished(row, column).layout->count());
        BinSlices slices(total);
        const int channel = channels_[std::size_t(slot)];
        for (int row = 0; row < rows; ++row)
            for (int column = columnBegin; column < columnEnd; ++column)
                storeHistogram(finished(row, column), slices,
                               cells(grid_.lo(0) + row, grid_.lo(1) + column)(channel));
    }

    const Pixel6Array &features_;
    Rect domain_;
    CellGrid grid_;
    Interpolation mode_;
    int bits_;
    int overlap_;
    std::vector<int> channels_;
    SpreadTables tables_;
    std::vector<RowBands> rowSums_;
};

// ---------------------------------------------------------------------------------------------
// Parameters

void checkHistogramParameters(const Parameters &p)
{
    if (p.colourBits < 0)
        throw std::invalid_argument("Segmentation: colourBits must be 0 or more");
    if (p.interpolation < int(Interpolation::Range)
        || p.interpolation > int(Interpolation::MedianFast))
        throw std::invalid_argument("Segmentation: interpolation must be 0, 1, 2 or 3");
    if (p.resolution < 1)
        throw std::invalid_argument("Segmentation: resolution must be 1 or more");
    if (p.overlap < 0)
        throw std::invalid_argument("Segmentation: overlap must be 0 or more");
}

bool histogramsCurrent(const Parameters &cached, const Parameters &wanted)
{
    // Cached modes above 2 make no difference to the histograms.
    constexpr int kHighestDistinctMode = 2;
    return cached.colourBits == wanted.colourBits && cached.interpolation == wanted.interpolation
        && cached.resolution == wanted.resolution && cached.overlap == wanted.overlap
        && (cached.histogramMode == wanted.histogramMode
            || cached.histogramMode > kHighestDistinctMode);
}

bool sameDomain(const Rect &a, const Rect &b)
{
    return a.lbound(0) == b.lbound(0) && a.lbound(1) == b.lbound(1) && a.ubound(0) == b.ubound(0)
        && a.ubound(1) == b.ubound(1);
}

} // namespace

// -------------------------------------------------------------------------------------------------
// Histogram1D

Segmentation<6, 0>::Histogram1D::Histogram1D()
{
    // Range [0, 0] at any bit count: shift 0, bin 0 alone.
    defaultBins.take(bins);
}

Segmentation<6, 0>::Histogram1D::Histogram1D(const Histogram1D &other)
    : bins(other.bins.copy()), shift(other.shift), min(other.min), max(other.max),
      firstHill(other.firstHill), endHill(other.endHill), bestValley(other.bestValley)
{
}

Segmentation<6, 0>::Histogram1D &
Segmentation<6, 0>::Histogram1D::operator=(const Histogram1D &other)
{
    if (this != &other) {
        blitz::Array<int, 1> copied = other.bins.copy();
        bins.reference(copied);
        shift = other.shift;
        min = other.min;
        max = other.max;
        firstHill = other.firstHill;
        endHill = other.endHill;
        bestValley = other.bestValley;
    }
    return *this;
}

void Segmentation<6, 0>::Histogram1D::setRange(int newMin, int newMax, int bits, int minShift)
{
    if (newMin > newMax || bits < 0 || minShift < 0 || minShift > kMaxMinShift)
        throw std::invalid_argument("Histogram1D::setRange: unusable range, bits or shift");
    min = newMin;
    max = newMax;
    shift = shiftFor(newMin, newMax, bits, minShift);
    tessel::utility::resizeKeepingIndices(bins, firstBin(), lastBin());
}

void Segmentation<6, 0>::mergeHistograms(Histogram1D &result, const Histogram1D &a,
                                         const Histogram1D &b, int bits, int minShift)
{
    if (&result == &a || &result == &b)
        throw std::invalid_argument("mergeHistograms: the result must be a third histogram");
    result.setRange(std::min(a.min, b.min), std::max(a.max, b.max), bits, minShift);
    result.bins = 0;
    for (const Histogram1D *part : {&a, &b}) {
        const int rebin = result.shift - part->shift;
        for (int bin = part->firstBin(); bin <= part->lastBin(); ++bin)
            result.bins(bin >> rebin) += part->bins(bin);
    }
}

// -------------------------------------------------------------------------------------------------
// The stage

bool Segmentation<6, 0>::updateHistograms(ProgressScope scope)
{
    checkHistogramParameters(parameters_);
    const CellGrid grid(domain_, parameters_.resolution);
    if (!sameDomain(tessel::utility::domainOf(cellHistograms_), grid.rect())) {
        cellHistograms_.resize(grid.rows(), grid.columns());
        cellHistograms_.reindexSelf(grid.lo);
    }

    // A channel whose histograms were made with the wanted parameters keeps them.
    std::vector<int> stale;
    for (int channel = kLevels - 1; channel >= 0; --channel)
        if (!histogramsCurrent(cached_[std::size_t(channel)], parameters_))
            stale.push_back(channel);

    ProgressScope stage(scope.sink(), scope.at(scope.current()), scope.hi());
    HistogramRounds rounds(features_, domain_, parameters_, stale);
    rounds.sumRows(stage);
    if (!stale.empty())
        rounds.sumColumnsInto(cellHistograms_);
    // The stage's end is reported once, when every item has finished.
    if (stage.sink())
        stage.report(1.0f);
    return !stale.empty();
}

} // namespace classification
