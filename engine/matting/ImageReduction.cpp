#include "engine/matting/ImageReduction.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace tessel::utility {

namespace {

using Pixel = Colour<unsigned char>;

constexpr const char *imageTooSmall = "Image too small";
constexpr const char *targetTooSmall = "Target too small";

// A rectangle of pixels addressed by element steps, so that the remainder blocks can be handed to
// the same kernel as sub-planes without any array bookkeeping.
struct Plane
{
    Pixel *origin;
    int rows;
    int columns;
    std::ptrdiff_t rowStep;
    std::ptrdiff_t columnStep;

    Pixel &at(int row, int column) const { return origin[row * rowStep + column * columnStep]; }
    Plane rowsFrom(int first, int count) const
    {
        return {&at(first, 0), count, columns, rowStep, columnStep};
    }
    Plane columnsFrom(int first, int count) const
    {
        return {&at(0, first), rows, count, rowStep, columnStep};
    }
};

Plane planeOf(const Rgba8Image &image)
{
    Pixel *origin = nullptr;
    if (image.extent(0) > 0 && image.extent(1) > 0)
        origin = const_cast<Pixel *>(&image(image.lbound(0), image.lbound(1)));
    return {origin, image.extent(0), image.extent(1), image.stride(0), image.stride(1)};
}

// The columns that one row of a block contributes, inclusive.
struct RowSpan
{
    int first;
    int last;
};

template<int Shift> struct SampleSet;

template<> struct SampleSet<1>
{
    static constexpr std::array<RowSpan, 2> rows {{{0, 1}, {0, 1}}};
    static constexpr int count = 4;
};

template<> struct SampleSet<2>
{
    static constexpr std::array<RowSpan, 4> rows {{{1, 2}, {0, 3}, {0, 3}, {1, 2}}};
    static constexpr int count = 12;
};

template<> struct SampleSet<3>
{
    static constexpr std::array<RowSpan, 8> rows {
        {{2, 5}, {1, 6}, {0, 7}, {0, 7}, {0, 7}, {0, 7}, {1, 6}, {2, 5}}};
    static constexpr int count = 52;
};

// Four values: the two middle ones are what remains without the smallest and the largest.
Pixel medianOfBlock2(const Plane &source, int top, int left)
{
    const Pixel &p0 = source.at(top, left);
    const Pixel &p1 = source.at(top, left + 1);
    const Pixel &p2 = source.at(top + 1, left);
    const Pixel &p3 = source.at(top + 1, left + 1);
    Pixel result;
    for (int channel = 0; channel < 4; ++channel) {
        const int a = p0(channel), b = p1(channel), c = p2(channel), d = p3(channel);
        const int smallest = std::min(std::min(a, b), std::min(c, d));
        const int largest = std::max(std::max(a, b), std::max(c, d));
        result(channel) = static_cast<unsigned char>((a + b + c + d - smallest - largest) / 2);
    }
    return result;
}

// The larger sample sets go through a compare-exchange network that sorts far enough to place
// the two middle values: Batcher's odd-even merge sort over the set padded to a power of two
// with 0s below and 255s above (they sort to the ends and shift the middle by the low padding),
// keeping only the comparators that lead to the two middle positions. Its comparisons are
// branch-free min / max steps over all lanes at once: four blocks side by side, four channels each.
constexpr int blocksPerRun = 4;
constexpr int lanes = 4 * blocksPerRun;
using LaneValues = std::array<unsigned char, lanes>;

struct Comparator
{
    int low;
    int high;
};

class MiddlePairNetwork
{
public:
    MiddlePairNetwork(int samples, int padded)
        : lowPadding_((padded - samples) / 2), upperMiddle_(lowPadding_ + samples / 2)
    {
        std::vector<Comparator> all;
        for (int p = 1; p < padded; p <<= 1) {
            for (int k = p; k >= 1; k >>= 1) {
                for (int j = k % p; j + k < padded; j += 2 * k) {
                    for (int i = 0; i < std::min(k, padded - j - k); ++i) {
                        if ((i + j) / (2 * p) == (i + j + k) / (2 * p))
                            all.push_back({i + j, i + j + k});
                    }
                }
            }
        }
        std::vector<bool> needed(std::size_t(padded), false);
        needed[std::size_t(upperMiddle_ - 1)] = true;
        needed[std::size_t(upperMiddle_)] = true;
        for (auto c = all.rbegin(); c != all.rend(); ++c) {
            if (needed[std::size_t(c->low)] || needed[std::size_t(c->high)]) {
                needed[std::size_t(c->low)] = true;
                needed[std::size_t(c->high)] = true;
                comparators_.push_back(*c);
            }
        }
        std::reverse(comparators_.begin(), comparators_.end());
    }

    int lowPadding() const { return lowPadding_; }
    int upperMiddle() const { return upperMiddle_; }

    void run(LaneValues *values) const
    {
        for (const Comparator &c : comparators_) {
            // Local copies: the compiler need not fear that the two rows overlap.
            const LaneValues a = values[c.low];
            const LaneValues b = values[c.high];
            LaneValues smaller;
            LaneValues larger;
            for (int lane = 0; lane < lanes; ++lane) {
                smaller[std::size_t(lane)] = std::min(a[std::size_t(lane)], b[std::size_t(lane)]);
                larger[std::size_t(lane)] = std::max(a[std::size_t(lane)], b[std::size_t(lane)]);
            }
            values[c.low] = smaller;
            values[c.high] = larger;
        }
    }

private:
    int lowPadding_;
    int upperMiddle_;
    std::vector<Comparator> comparators_;
};

template<int Shift> struct PaddedSize;
template<> struct PaddedSize<2>
{
    static constexpr int value = 16;
};
template<> struct PaddedSize<3>
{
    static constexpr int value = 64;
};

template<int Shift> const MiddlePairNetwork &networkFor()
{
    static const MiddlePairNetwork network(SampleSet<Shift>::count, PaddedSize<Shift>::value);
    return network;
}

// Medians of `count` (1 to blocksPerRun) neighbouring blocks whose top-left pixels are
// (top, left), (top, left + f), ...; written to target pixels (row, column), (row, column + 1), ...
template<int Shift>
void medianOfBlocks(const Plane &source, int top, int left, int count, const Plane &target, int row,
                    int column)
{
    using Set = SampleSet<Shift>;
    constexpr int padded = PaddedSize<Shift>::value;
    const MiddlePairNetwork &network = networkFor<Shift>();

    std::array<LaneValues, padded> values;
    for (int k = 0; k < padded; ++k)
        values[std::size_t(k)].fill(k < network.lowPadding() ? 0 : 255);
    for (int block = 0; block < blocksPerRun; ++block) {
        // Unused lanes repeat the last block; their results are not written.
        const int blockLeft = left + std::min(block, count - 1) * (1 << Shift);
        int k = network.lowPadding();
        for (int dy = 0; dy < int(Set::rows.size()); ++dy) {
            for (int dx = Set::rows[dy].first; dx <= Set::rows[dy].last; ++dx, ++k) {
                const Pixel &p = source.at(top + dy, blockLeft + dx);
                for (int channel = 0; channel < 4; ++channel)
                    values[std::size_t(k)][std::size_t(4 * block + channel)] = p(channel);
            }
        }
    }
    network.run(values.data());

    const LaneValues &lower = values[std::size_t(network.upperMiddle() - 1)];
    const LaneValues &upper = values[std::size_t(network.upperMiddle())];
    for (int block = 0; block < count; ++block) {
        Pixel &out = target.at(row, column + block);
        for (int channel = 0; channel < 4; ++channel) {
            const std::size_t lane = std::size_t(4 * block + channel);
            out(channel) = static_cast<unsigned char>((int(lower[lane]) + int(upper[lane])) / 2);
        }
    }
}

template<int Shift> void reduceByMedian(const Plane &target, const Plane &source)
{
    constexpr int factor = 1 << Shift;
    const int fullRows = source.rows >> Shift;
    const int fullColumns = source.columns >> Shift;
    if (fullRows == 0 || fullColumns == 0)
        throw imageTooSmall;
    const bool remainderRow = fullRows * factor != source.rows;
    const bool remainderColumn = fullColumns * factor != source.columns;
    if (target.rows < fullRows + int(remainderRow)
        || target.columns < fullColumns + int(remainderColumn))
        throw targetTooSmall;

    for (int i = 0; i < fullRows; ++i) {
        if constexpr (Shift == 1) {
            for (int j = 0; j < fullColumns; ++j)
                target.at(i, j) = medianOfBlock2(source, i * factor, j * factor);
        } else {
            for (int j = 0; j < fullColumns; j += blocksPerRun)
                medianOfBlocks<Shift>(source, i * factor, j * factor,
                                      std::min(blocksPerRun, fullColumns - j), target, i, j);
        }
    }

    // The remainder blocks overlap the last full ones. The row call handles its own remainder
    // column, which covers the bottom-right corner.
    if (remainderRow)
        reduceByMedian<Shift>(target.rowsFrom(fullRows, 1),
                              source.rowsFrom(source.rows - factor, factor));
    if (remainderColumn)
        reduceByMedian<Shift>(target.columnsFrom(fullColumns, 1),
                              source.columnsFrom(source.columns - factor, factor));
}

} // namespace

void reduceCopy(Rgba8Image target, const Rgba8Image &source)
{
    if (target.extent(0) != source.extent(0) || target.extent(1) != source.extent(1))
        throw targetTooSmall;
    const Plane to = planeOf(target);
    const Plane from = planeOf(source);
    for (int row = 0; row < from.rows; ++row) {
        for (int column = 0; column < from.columns; ++column)
            to.at(row, column) = from.at(row, column);
    }
}

void reduceMedian2(Rgba8Image target, const Rgba8Image &source)
{
    reduceByMedian<1>(planeOf(target), planeOf(source));
}

void reduceMedian4(Rgba8Image target, const Rgba8Image &source)
{
    reduceByMedian<2>(planeOf(target), planeOf(source));
}

void reduceMedian8(Rgba8Image target, const Rgba8Image &source)
{
    reduceByMedian<3>(planeOf(target), planeOf(source));
}

} // namespace tessel::utility
