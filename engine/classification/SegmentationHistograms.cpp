// Stage 1 of the segmentation: per-cell, per-channel value histograms, summed over a square window
// of neighbouring cells.
//
// While a channel is computed its histograms live in packed 64-bit storage, so that neither the
// many merges of the window sums allocate nor large windows of bright cells overflow; only the
// finished histograms are written into the cell histogram array.

#include "engine/classification/HistogramUpdater.h"
#include "engine/classification/Segmentation.h"
#include "engine/classification/WorkerPool.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <stdexcept>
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

/// One channel of the feature image as packed bytes, addressed by image (row, column).
class ChannelPlane
{
public:
    ChannelPlane(const Pixel6Array &features, int channel, const Rect &domain)
        : lo_(domain.lbound()), columns_(std::max(domain.ubound(1) - domain.lbound(1) + 1, 0))
    {
        const int rows = std::max(domain.ubound(0) - domain.lbound(0) + 1, 0);
        values_.resize(std::size_t(rows) * std::size_t(columns_));
        std::size_t i = 0;
        for (int y = domain.lbound(0); y <= domain.ubound(0); ++y)
            for (int x = domain.lbound(1); x <= domain.ubound(1); ++x)
                values_[i++] = features(y, x)(channel);
    }

    const unsigned char *row(int y) const
    {
        return values_.data() + std::size_t(y - lo_(0)) * std::size_t(columns_) - lo_(1);
    }

    /// Lowest and highest value over rows [y0, y1] and columns [x0, x1] (both non-empty).
    void range(int y0, int y1, int x0, int x1, int &low, int &high) const
    {
        low = INT_MAX;
        high = INT_MIN;
        for (int y = y0; y <= y1; ++y) {
            const unsigned char *line = row(y);
            for (int x = x0; x <= x1; ++x) {
                low = std::min(low, int(line[x]));
                high = std::max(high, int(line[x]));
            }
        }
    }

private:
    Index2 lo_;
    int columns_;
    std::vector<unsigned char> values_;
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
    for (int y = y0; y < y1; ++y) {
        const unsigned char *upper = plane.row(y);
        const unsigned char *lower = plane.row(y + 1);
        for (int x = x0; x < x1; ++x) {
            int v[4] = {upper[x], upper[x + 1], lower[x], lower[x + 1]};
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

PackedHistograms rawHistograms(const CellGrid &grid, const ChannelPlane &plane, Interpolation mode,
                               int bits)
{
    std::vector<BinLayout> layouts;
    layouts.reserve(grid.cellCount());
    for (int gi = grid.lo(0); gi <= grid.hi(0); ++gi)
        for (int gj = grid.lo(1); gj <= grid.hi(1); ++gj)
            layouts.push_back(rawLayout(grid, plane, gi, gj, bits));

    PackedHistograms cells;
    cells.allocate(std::move(layouts));
    const SpreadTables tables;
    std::size_t cell = 0;
    for (int gi = grid.lo(0); gi <= grid.hi(0); ++gi)
        for (int gj = grid.lo(1); gj <= grid.hi(1); ++gj, ++cell)
            fillRawCell(grid, plane, gi, gj, mode, cells.layout(cell), cells.bins(cell), tables);
    return cells;
}

// ---------------------------------------------------------------------------------------------
// Window sums along one grid axis (running forward and backward merges per block of w cells)

/// The lines of cells along one axis of a row-major grid.
struct GridLines
{
    int lineCount;
    int length;
    std::size_t cellStep; ///< between neighbours along a line
    std::size_t lineStep; ///< between the first cells of neighbouring lines

    std::size_t cell(int line, int k) const
    {
        return std::size_t(line) * lineStep + std::size_t(k) * cellStep;
    }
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

    void copyFrom(int k, const BinLayout &layout, const Weight *bins)
    {
        layouts_[std::size_t(k)] = layout;
        std::copy(bins, bins + layout.count(), this->bins(k));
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

PackedHistograms sumAlongLines(const PackedHistograms &in, const GridLines &lines, int overlap,
                               int bits)
{
    const WindowSpan span(overlap, lines.length);
    const int w = span.window;

    // Every window's range is the union of its cells' ranges.
    std::vector<BinLayout> layouts(in.layouts().size());
    for (int line = 0; line < lines.lineCount; ++line) {
        for (int k = 0; k < lines.length; ++k) {
            const int s = span.windowStart(k);
            BinLayout layout = in.layout(lines.cell(line, s));
            for (int m = s + 1; m < s + w; ++m)
                layout = unionLayout(layout, in.layout(lines.cell(line, m)), bits);
            layouts[lines.cell(line, k)] = layout;
        }
    }
    PackedHistograms out;
    out.allocate(std::move(layouts));

    RunningMerges forward(lines.length, maxBinCount(bits));
    RunningMerges backward(lines.length, maxBinCount(bits));
    for (int line = 0; line < lines.lineCount; ++line) {
        auto inLayout = [&](int k) -> const BinLayout & { return in.layout(lines.cell(line, k)); };
        auto inBins = [&](int k) { return in.bins(lines.cell(line, k)); };

        for (int blockStart = 0; blockStart < lines.length; blockStart += w) {
            const int blockEnd = std::min(blockStart + w, lines.length) - 1;
            forward.copyFrom(blockStart, inLayout(blockStart), inBins(blockStart));
            for (int k = blockStart + 1; k <= blockEnd; ++k)
                forward.mergeFrom(k, forward.layout(k - 1), forward.bins(k - 1), inLayout(k),
                                  inBins(k), bits);
            backward.copyFrom(blockEnd, inLayout(blockEnd), inBins(blockEnd));
            for (int k = blockEnd - 1; k >= blockStart; --k)
                backward.mergeFrom(k, inLayout(k), inBins(k), backward.layout(k + 1),
                                   backward.bins(k + 1), bits);
        }

        for (int k = span.firstValid; k <= span.lastValid; ++k) {
            const int s = k - w / 2;
            const int e = s + w - 1;
            const std::size_t cell = lines.cell(line, k);
            Weight *target = out.bins(cell);
            if (s % w == 0)
                std::copy(forward.bins(e), forward.bins(e) + out.layout(cell).count(), target);
            else
                mergeInto(backward.layout(s), backward.bins(s), forward.layout(e), forward.bins(e),
                          out.layout(cell), target);
        }
        for (int k = 0; k < lines.length; ++k) {
            if (k >= span.firstValid && k <= span.lastValid)
                continue;
            const std::size_t source
                = lines.cell(line, std::clamp(k, span.firstValid, span.lastValid));
            std::copy(out.bins(source), out.bins(source) + out.layout(source).count(),
                      out.bins(lines.cell(line, k)));
        }
    }
    return out;
}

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
    setRange(0, 0, 1, kMinShift);
    bins = 0;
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

    histogramWork_.nextItem = kLevels - 1;
    histogramWork_.changed = false;
    histogramWork_.scope = ProgressScope(scope.sink(), scope.at(scope.current()), scope.hi());

    // Channels are independent work items: each writes only its own histograms.
    WorkerPool pool;
    pool.run<int>(
        [this](int &channel) {
            channel = nextChannel();
            return channel != -1;
        },
        HistogramUpdater<6, 0>(*this));
    // Every worker asks once more when nothing is left; the stage's end is reported once, when
    // all of them have finished.
    if (histogramWork_.scope.sink())
        histogramWork_.scope.report(1.0f);
    return histogramWork_.changed;
}

int Segmentation<6, 0>::nextChannel()
{
    const int item = histogramWork_.nextItem;
    if (item == -1)
        return -1;
    histogramWork_.nextItem = item - 1;
    const float done = float(kLevels - item) / float(kLevels);
    if (histogramWork_.scope.sink())
        histogramWork_.scope.report(done);
    return item;
}

bool Segmentation<6, 0>::updateChannelHistograms(int channel, ProgressScope scope)
{
    (void)scope; // the work items report nothing
    if (histogramsCurrent(cached_[channel], parameters_))
        return false;

    const int bits = parameters_.colourBits;
    const CellGrid grid(domain_, parameters_.resolution);
    const ChannelPlane plane(features_, channel, domain_);
    PackedHistograms cells
        = rawHistograms(grid, plane, Interpolation(parameters_.interpolation), bits);

    // Separable window sums: along each row of cells, then along each column.
    const GridLines rows {grid.rows(), grid.columns(), 1, std::size_t(grid.columns())};
    const GridLines columns {grid.columns(), grid.rows(), std::size_t(grid.columns()), 1};
    if (parameters_.overlap > 0) {
        cells = sumAlongLines(cells, rows, parameters_.overlap, bits);
        cells = sumAlongLines(cells, columns, parameters_.overlap, bits);
    }

    // Bins become densities per value; the end bins never drop to zero.
    std::size_t cell = 0;
    for (int gi = grid.lo(0); gi <= grid.hi(0); ++gi) {
        for (int gj = grid.lo(1); gj <= grid.hi(1); ++gj, ++cell) {
            const BinLayout &layout = cells.layout(cell);
            const Weight *bins = cells.bins(cell);
            Histogram1D &histogram = cellHistograms_(gi, gj)(channel);
            histogram.setRange(layout.min, layout.max, bits, kMinShift);
            for (int i = 0; i < layout.count(); ++i)
                histogram.bins(layout.first() + i)
                    = int(std::min<Weight>(bins[i] >> layout.shift, INT_MAX));
            histogram.bins(layout.first()) = std::max(histogram.bins(layout.first()), 1);
            histogram.bins(layout.last()) = std::max(histogram.bins(layout.last()), 1);
            histogram.firstHill = 0;
            histogram.endHill = 0;
            histogram.bestValley = -1;
        }
    }
    return true;
}

} // namespace classification
