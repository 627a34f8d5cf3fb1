#include "engine/classification/EdgeWidthStage.h"

#include "engine/classification/Bands.h"
#include "engine/classification/GradientStage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace classification {

using tessel::utility::Index2;
using tessel::utility::IntArray;
using tessel::utility::Pixel3;
using tessel::utility::Pixel3Array;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

namespace {

using Seg = Segmentation<6, 0>;
using Updater = GradientUpdater<6, 0>;

constexpr double kWeightPerPixel = 1024.0; ///< one pixel's weight in the cell histograms
constexpr double kMaxWidthPixels = 255.0; ///< the widest edge a byte can hold
constexpr double kUpperPerEdgePixel = 4096.0; ///< four times the in-focus width, in weight
/// 1 / 145.54 as the float factor the divisor is computed with.
constexpr float kInverseUnitsPerPixel = 0.0068709636f;
constexpr int kReportRows = 512; ///< rows whose index is a multiple of this report progress
constexpr int kBandRows = 64; ///< rows per work item of the passes that rows can share

// Where the stage stands on its own progress scope.
constexpr float kCellsDone = 0.1f;
constexpr float kInterpolationDone = 0.5f;

/// A value of the map, which the relaxation may still raise by one diagonal step without overflow.
constexpr double kMaxMapValue
    = double(std::numeric_limits<int>::max() - EdgeWidthStage::kDiagonalStep);

inline bool reportsAfter(int row)
{
    return row % kReportRows == 0;
}

/// The value map's entry for a cell value: truncated, then divided by the divisor (integer
/// division), both exact in double for any value a map can hold.
inline int toMapUnits(double value, double divisor)
{
    const double units = std::floor(std::trunc(value) / divisor);
    if (!(units > 0.0))
        return 0;
    return int(std::min(units, kMaxMapValue));
}

inline unsigned char widthByte(int units)
{
    const double pixels = double(units) / EdgeWidthStage::kUnitsPerPixel + 0.5;
    if (!(pixels > 0.0))
        return 0;
    return static_cast<unsigned char>(std::min(pixels, kMaxWidthPixels));
}

/// Every entry of `map` outside `inner` becomes the entry of `inner` nearest to it (row and
/// column clamped).
void replicateOutside(IntArray &map, const Rect &inner)
{
    const Index2 lo = map.lbound();
    const Index2 hi = map.ubound();
    for (int y = lo(0); y <= hi(0); ++y) {
        const int from = std::clamp(y, inner.lbound(0), inner.ubound(0));
        for (int x = lo(1); x <= hi(1); ++x) {
            if (y == from && x >= inner.lbound(1) && x <= inner.ubound(1))
                continue;
            map(y, x) = map(from, std::clamp(x, inner.lbound(1), inner.ubound(1)));
        }
    }
}

blitz::Array<double, 2> cellValues(const Seg::CellHistogramArray &cells,
                                   const EdgeWidthStage::HillLists &hills,
                                   const EdgeWidthStage::Bounds &bounds)
{
    blitz::Array<double, 2> values;
    tessel::utility::resizeTo(values, tessel::utility::domainOf(cells));
    runInBands(
        cells.lbound(0), cells.ubound(0), kBandRows, [](int, int) {},
        [&](int begin, int end) {
            for (int i = begin; i < end; ++i)
                for (int j = cells.lbound(1); j <= cells.ubound(1); ++j)
                    values(i, j) = EdgeWidthStage::cellValue(cells(i, j), hills, bounds);
        });
    return values;
}

/// Bilinear interpolation of the cell values at every pixel of `domain`, in map units.
void interpolate(const blitz::Array<double, 2> &values, int resolution, double divisor,
                 const Rect &domain, IntArray &map, ProgressScope scope)
{
    std::vector<Updater::CellCoordinate> columns;
    for (int x = domain.lbound(1); x <= domain.ubound(1); ++x)
        columns.push_back(
            Updater::cellCoordinate(x, resolution, values.lbound(1), values.ubound(1)));

    // Rows are independent; the progress of a band's rows is reported as it is handed out.
    const int rows = domain.ubound(0) - domain.lbound(0) + 1;
    const auto taken = [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            if (reportsAfter(y))
                scope.report(float(y - domain.lbound(0)) / float(rows));
    };
    runInBands(domain.lbound(0), domain.ubound(0), kBandRows, taken, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const Updater::CellCoordinate row
                = Updater::cellCoordinate(y, resolution, values.lbound(0), values.ubound(0));
            const double wr = row.weight;
            for (int x = domain.lbound(1); x <= domain.ubound(1); ++x) {
                const Updater::CellCoordinate &column = columns[std::size_t(x - domain.lbound(1))];
                const double wc = column.weight;
                const double value
                    = wr * (wc * values(row.i0, column.i0) + (1.0 - wc) * values(row.i0, column.i1))
                    + (1.0 - wr)
                        * (wc * values(row.i1, column.i0) + (1.0 - wc) * values(row.i1, column.i1));
                map(y, x) = toMapUnits(value, divisor);
            }
        }
    });
}

inline void lowerTo(int &value, int candidate)
{
    if (candidate < value)
        value = candidate;
}

} // namespace

EdgeWidthStage::Bounds EdgeWidthStage::bounds(int inFocusEdgeWidth, int overlap, int resolution)
{
    if (inFocusEdgeWidth < 0)
        throw std::invalid_argument("Edge width: inFocusEdgeWidth must be 0 or more");
    if (overlap < 0)
        throw std::invalid_argument("Edge width: overlap must be 0 or more");
    if (resolution < 1)
        throw std::invalid_argument("Edge width: resolution must be 1 or more");

    Bounds b;
    // In double: the products leave the int range for large settings.
    b.regionWidth = (2.0 * double(overlap) + 1.0) * double(resolution);
    const double e = inFocusEdgeWidth;
    b.upper = std::min(kMaxWidthPixels * kWeightPerPixel * b.regionWidth,
                       kUpperPerEdgePixel * e * b.regionWidth);
    // An in-focus width above 255 pixels would put the lower bound above the upper one.
    b.lower = std::min(e * b.regionWidth * kWeightPerPixel, b.upper);
    b.divisor = double(std::ceil(float(b.regionWidth * kWeightPerPixel) * kInverseUnitsPerPixel));
    return b;
}

double EdgeWidthStage::cellValue(const Seg::CellHistograms &cell, const HillLists &hills,
                                 const Bounds &bounds)
{
    double distances = 0.0; // D: squared peak distances in values
    double valleys = 0.0; // S: inverse squared valley counts
    for (int k = 0; k < Seg::kLevels; ++k) {
        const Seg::Histogram1D &histogram = cell[k];
        if (histogram.bestValley < 0)
            continue;
        const Seg::Hill &best = hills[std::size_t(k)][std::size_t(histogram.bestValley)];
        const double distance = std::ldexp(double(best.peakDistance), histogram.shift);
        distances += distance * distance;
        if (best.valleyCount == 0) {
            valleys = std::numeric_limits<double>::infinity();
        } else {
            const double count = best.valleyCount;
            valleys += 1.0 / (count * count);
        }
    }
    if (distances == 0.0)
        return bounds.upper;
    const double value = std::sqrt(distances / valleys);
    if (!(value > bounds.lower))
        return bounds.lower;
    return std::min(value, bounds.upper);
}

void EdgeWidthStage::relax(IntArray &map, ProgressScope forward, ProgressScope backward)
{
    const int firstRow = map.lbound(0) + 1;
    const int lastRow = map.ubound(0) - 1;
    const int firstColumn = map.lbound(1) + 1;
    const int lastColumn = map.ubound(1) - 1;
    if (firstRow > lastRow || firstColumn > lastColumn)
        return;
    const float rows = float(lastRow - firstRow + 1);
    const std::ptrdiff_t step = map.stride(1);

    for (int y = firstRow; y <= lastRow; ++y) {
        const int *above = &map(y - 1, firstColumn);
        int *row = &map(y, firstColumn);
        for (int x = 0; x <= lastColumn - firstColumn; ++x) {
            const std::ptrdiff_t at = x * step;
            int v = row[at];
            lowerTo(v, row[at - step] + kStraightStep);
            lowerTo(v, above[at - step] + kDiagonalStep);
            lowerTo(v, above[at] + kStraightStep);
            lowerTo(v, above[at + step] + kDiagonalStep);
            row[at] = v;
        }
        if (reportsAfter(y))
            forward.report(float(y - firstRow) / rows);
    }
    for (int y = lastRow; y >= firstRow; --y) {
        const int *below = &map(y + 1, firstColumn);
        int *row = &map(y, firstColumn);
        for (int x = lastColumn - firstColumn; x >= 0; --x) {
            const std::ptrdiff_t at = x * step;
            int v = row[at];
            lowerTo(v, row[at + step] + kStraightStep);
            lowerTo(v, below[at + step] + kDiagonalStep);
            lowerTo(v, below[at] + kStraightStep);
            lowerTo(v, below[at - step] + kDiagonalStep);
            row[at] = v;
        }
        if (reportsAfter(y))
            backward.report(float(lastRow - y) / rows);
    }
}

void EdgeWidthStage::run(const Seg::CellHistogramArray &cells, const HillLists &hills,
                         const Seg::Parameters &parameters, const Rect &domain, Pixel3Array &image,
                         ProgressScope scope)
{
    const Bounds b = bounds(parameters.inFocusEdgeWidth, parameters.overlap, parameters.resolution);
    Updater::checkHillRanges(cells, hills);
    if (tessel::utility::isEmpty(domain)) {
        for (auto it = image.begin(); it != image.end(); ++it)
            (*it)[GradientStage::kEdgeWidth] = 0;
        return;
    }
    if (cells.numElements() == 0)
        throw std::logic_error("Edge width: there are no cell histograms");

    const blitz::Array<double, 2> values = cellValues(cells, hills, b);
    scope.report(kCellsDone);
    const float p = scope.at(kCellsDone);
    const float q = scope.at(kInterpolationDone);
    const float m = (q + scope.hi()) / 2.0f;

    IntArray map;
    tessel::utility::resizeTo(map, Rect(domain.lbound() - 1, domain.ubound() + 1));
    interpolate(values, parameters.resolution, b.divisor, domain, map,
                ProgressScope(scope.sink(), p, q));
    replicateOutside(map, domain);
    relax(map, ProgressScope(scope.sink(), q, m), ProgressScope(scope.sink(), m, scope.hi()));

    runInBands(
        domain.lbound(0), domain.ubound(0), kBandRows, [](int, int) {},
        [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
                for (int x = domain.lbound(1); x <= domain.ubound(1); ++x)
                    image(y, x)[GradientStage::kEdgeWidth] = widthByte(map(y, x));
        });
    GradientStage::replicateBorder(image, domain, GradientStage::kEdgeWidth, 1);
}

} // namespace classification
