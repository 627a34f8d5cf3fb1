#include "engine/classification/GradientStage.h"

#include "engine/classification/Bands.h"
#include "engine/classification/WorkerPool.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace classification {

using tessel::utility::ByteArray;
using tessel::utility::Index2;
using tessel::utility::Pixel3;
using tessel::utility::Pixel3Array;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

namespace {

// Where the stage stands on its own progress scope at each step.
constexpr float kCostsStart = 0.1f; ///< before the workers start
constexpr float kCostsEnd = 0.6f; ///< the last block of rows handed out
constexpr float kPeakFilterStart = 0.8f;
constexpr float kValleyFilterStart = 0.9f;

/// Byte 255 stands for the highest cost; a little below 256 so that it truncates to 255.
constexpr float kByteSpan = 255.99f;
/// Keeps costs that sit exactly on a byte boundary from truncating one lower.
constexpr float kByteRounding = 0.005f;
constexpr int kCostComponents = 2;
/// Rows, and columns, per work item of the passes after the costs.
constexpr int kBandRows = 64;
constexpr int kBandColumns = 256;

/// A float in 0 .. 255 truncated toward zero; anything else (NaN included) is clamped first.
inline unsigned char toByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<unsigned char>(value);
}

bool tooSmall(const Rect &domain)
{
    return domain.ubound(0) - domain.lbound(0) < 1 || domain.ubound(1) - domain.lbound(1) < 1;
}

/// The cost array: one entry per 2 x 2 block, so the domain less its last row and column.
GradientUpdater<6, 0>::CostPairArray allocateCosts(const Rect &domain)
{
    GradientUpdater<6, 0>::CostPairArray costs;
    tessel::utility::resizeTo(costs, Rect(domain.lbound(), domain.ubound() - 1));
    return costs;
}

template<class Op> void filterRows(Pixel3Array &image, const Rect &domain, int c, Op op)
{
    // Right to left, so that every pixel still reads its left neighbour's unfiltered value; rows
    // are independent.
    const std::ptrdiff_t step = image.stride(1);
    const int columns = domain.ubound(1) - domain.lbound(1) + 1;
    runInBands(
        domain.lbound(0), domain.ubound(0), kBandRows, [](int, int) {},
        [&](int begin, int end) {
            for (int y = begin; y < end; ++y) {
                Pixel3 *row = &image(y, domain.lbound(1));
                for (int x = columns - 1; x >= 1; --x)
                    row[x * step][c] = op(row[(x - 1) * step][c], row[x * step][c]);
            }
        });
}

template<class Op> void filterColumns(Pixel3Array &image, const Rect &domain, int c, Op op)
{
    // Bottom to top, so that every row still reads the unfiltered row above it; columns are
    // independent.
    const std::ptrdiff_t step = image.stride(1);
    runInBands(
        domain.lbound(1), domain.ubound(1), kBandColumns, [](int, int) {},
        [&](int begin, int end) {
            for (int y = domain.ubound(0); y > domain.lbound(0); --y) {
                Pixel3 *row = &image(y, begin);
                const Pixel3 *above = &image(y - 1, begin);
                for (int x = 0; x < end - begin; ++x)
                    row[x * step][c] = op(above[x * step][c], row[x * step][c]);
            }
        });
}

inline void copyComponents(const Pixel3 &from, Pixel3 &to, int first, int count)
{
    for (int c = first; c < first + count; ++c)
        to[c] = from[c];
}

} // namespace

void GradientStage::prepare(const Rect &domain, Pixel3Array &image, Pixel3Array &view,
                            ByteArray &edgeWidth)
{
    for (int d = 0; d < 2; ++d) {
        if (static_cast<long long>(domain.lbound(d)) - kMargin < INT_MIN
            || static_cast<long long>(domain.ubound(d)) + kMargin > INT_MAX)
            throw std::invalid_argument("Gradient: the domain lies at the end of the index range");
    }
    const Rect grown(domain.lbound() - kMargin, domain.ubound() + kMargin);
    tessel::utility::resizeTo(image, grown);
    if (tessel::utility::isEmpty(domain)) {
        view.free();
        edgeWidth.free();
        return;
    }
    view.reference(tessel::utility::subarrayKeepingIndices(image, domain));
    edgeWidth.reference(view[kEdgeWidth]);
}

float GradientStage::run(const Updater::Inputs &inputs, const Rect &domain, GradientBlocks &blocks,
                         Pixel3Array &image, ProgressScope scope)
{
    Updater::checkInputs(inputs, domain);
    scope.report(kCostsStart);
    if (tooSmall(domain)) {
        image = Pixel3(0, 0, 0);
        return 1.0f;
    }

    Updater::CostPairArray costs = allocateCosts(domain);
    blocks.reset(domain, ProgressScope(scope.sink(), scope.at(kCostsStart), scope.at(kCostsEnd)));
    const Updater updater(inputs, costs);
    WorkerPool pool;
    pool.run<GradientBlocks::Block>(
        [&blocks](GradientBlocks::Block &block) { return blocks.nextGradientBlock(block); },
        [&updater](const GradientBlocks::Block &block) { updater(block); });

    const float scale = scaleCosts(costs, image);
    fillUnwrittenEdge(image, domain);
    scope.report(kPeakFilterStart);
    filterWindow(image, domain, kPeakTerm, Window::Maximum);
    scope.report(kValleyFilterStart);
    filterWindow(image, domain, kValleyTerm, Window::Minimum);
    const Rect filtered(domain.lbound() + 1, domain.ubound());
    replicateBorder(image, filtered, kPeakTerm, kCostComponents);
    return scale;
}

float GradientStage::scaleCosts(const Updater::CostPairArray &costs, Pixel3Array &image)
{
    // The span in bands of rows: a minimum and a maximum come out the same in any order.
    const int firstRow = costs.lbound(0);
    const int lastRow = costs.ubound(0);
    const int bands = lastRow < firstRow ? 0 : (lastRow - firstRow) / kBandRows + 1;
    std::vector<float> lowests(std::size_t(bands), std::numeric_limits<float>::infinity());
    std::vector<float> highests(std::size_t(bands), -std::numeric_limits<float>::infinity());
    runInBands(
        firstRow, lastRow, kBandRows, [](int, int) {},
        [&](int begin, int end) {
            float lowest = std::numeric_limits<float>::infinity(); // of the valley costs
            float highest = -std::numeric_limits<float>::infinity(); // of the peak costs
            for (int y = begin; y < end; ++y)
                for (int x = costs.lbound(1); x <= costs.ubound(1); ++x) {
                    const float peak = costs(y, x)[0];
                    const float valley = costs(y, x)[1];
                    if (std::isfinite(valley))
                        lowest = std::min(lowest, valley);
                    if (std::isfinite(peak))
                        highest = std::max(highest, peak);
                }
            const std::size_t band = std::size_t((begin - firstRow) / kBandRows);
            lowests[band] = lowest;
            highests[band] = highest;
        });
    float lowest = std::numeric_limits<float>::infinity();
    float highest = -std::numeric_limits<float>::infinity();
    for (std::size_t band = 0; band < lowests.size(); ++band) {
        lowest = std::min(lowest, lowests[band]);
        highest = std::max(highest, highests[band]);
    }
    float scale = 1.0f;
    if (highest > lowest) {
        scale = kByteSpan / (highest - lowest);
        if (!std::isfinite(scale))
            scale = 1.0f;
    }
    if (!std::isfinite(lowest))
        lowest = 0.0f;

    runInBands(
        firstRow, lastRow, kBandRows, [](int, int) {},
        [&](int begin, int end) {
            for (int y = begin; y < end; ++y) {
                for (int x = costs.lbound(1); x <= costs.ubound(1); ++x) {
                    const Updater::CostPair &cost = costs(y, x);
                    Pixel3 &pixel = image(y, x);
                    pixel[kPeakTerm] = toByte((cost[0] - lowest) * scale + kByteRounding);
                    pixel[kValleyTerm] = toByte((cost[1] - lowest) * scale + kByteRounding);
                }
            }
        });
    return scale;
}

void GradientStage::fillUnwrittenEdge(Pixel3Array &image, const Rect &domain)
{
    const int lastRow = domain.ubound(0);
    const int lastColumn = domain.ubound(1);
    for (int x = domain.lbound(1); x < lastColumn; ++x)
        copyComponents(image(lastRow - 1, x), image(lastRow, x), kPeakTerm, kCostComponents);
    for (int y = domain.lbound(0); y <= lastRow; ++y)
        copyComponents(image(y, lastColumn - 1), image(y, lastColumn), kPeakTerm, kCostComponents);
}

void GradientStage::filterWindow(Pixel3Array &image, const Rect &domain, int component,
                                 Window window)
{
    if (tessel::utility::isEmpty(domain))
        return;
    // A window of two: the running maximum or minimum reduces to one comparison per pixel.
    auto maximum = [](unsigned char a, unsigned char b) { return std::max(a, b); };
    auto minimum = [](unsigned char a, unsigned char b) { return std::min(a, b); };
    if (window == Window::Maximum) {
        filterRows(image, domain, component, maximum);
        filterColumns(image, domain, component, maximum);
    } else {
        filterRows(image, domain, component, minimum);
        filterColumns(image, domain, component, minimum);
    }
}

void GradientStage::replicateBorder(Pixel3Array &image, const Rect &source, int firstComponent,
                                    int count)
{
    const Index2 lo = image.lbound();
    const Index2 hi = image.ubound();
    // The rows of the source first, left and right of it; then whole rows above and below.
    for (int y = source.lbound(0); y <= source.ubound(0); ++y) {
        const Pixel3 &left = image(y, source.lbound(1));
        for (int x = lo(1); x < source.lbound(1); ++x)
            copyComponents(left, image(y, x), firstComponent, count);
        const Pixel3 &right = image(y, source.ubound(1));
        for (int x = source.ubound(1) + 1; x <= hi(1); ++x)
            copyComponents(right, image(y, x), firstComponent, count);
    }
    for (int y = lo(0); y <= hi(0); ++y) {
        if (y >= source.lbound(0) && y <= source.ubound(0))
            continue;
        const int from = std::clamp(y, source.lbound(0), source.ubound(0));
        for (int x = lo(1); x <= hi(1); ++x)
            copyComponents(image(from, x), image(y, x), firstComponent, count);
    }
}

} // namespace classification
