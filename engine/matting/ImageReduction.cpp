#include "engine/matting/ImageReduction.h"

#include <algorithm>
#include <array>
#include <cstddef>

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

// Mean of the two middle values of an even-sized set; the set is reordered.
unsigned char middlePairMean(unsigned char *values, int count)
{
    const int m = count / 2;
    std::nth_element(values, values + m, values + count);
    const int upper = values[m];
    const int lower = *std::max_element(values, values + m);
    return static_cast<unsigned char>((lower + upper) / 2);
}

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

template<int Shift> Pixel medianOfBlock(const Plane &source, int top, int left)
{
    if constexpr (Shift == 1) {
        return medianOfBlock2(source, top, left);
    } else {
        using Set = SampleSet<Shift>;
        std::array<std::array<unsigned char, Set::count>, 4> samples;
        int n = 0;
        for (int dy = 0; dy < int(Set::rows.size()); ++dy) {
            for (int dx = Set::rows[dy].first; dx <= Set::rows[dy].last; ++dx, ++n) {
                const Pixel &p = source.at(top + dy, left + dx);
                for (int channel = 0; channel < 4; ++channel)
                    samples[channel][n] = p(channel);
            }
        }
        Pixel result;
        for (int channel = 0; channel < 4; ++channel)
            result(channel) = middlePairMean(samples[channel].data(), Set::count);
        return result;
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
        for (int j = 0; j < fullColumns; ++j)
            target.at(i, j) = medianOfBlock<Shift>(source, i * factor, j * factor);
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
