// Stage 2 of the segmentation: the hills and valleys of every cell histogram.
//
// A one-dimensional watershed of each histogram: a hysteresis walk cuts it into hills at its
// valleys, then every valley is ranked by how clearly it separates the dominant peaks on either
// side of it. The gradient stage classifies pixel values against these hills.

#include "engine/classification/Segmentation.h"
#include "engine/classification/WorkerPool.h"
#include "engine/interface/XuUI.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace classification {

using tessel::utility::ProgressScope;

namespace {

using Hill = Segmentation<6, 0>::Hill;
using Histogram1D = Segmentation<6, 0>::Histogram1D;

constexpr int kNoCandidate = -1; ///< the walk has no valley candidate

// Where one channel's rebuild reports within its range.
constexpr float kListPrepared = 0.25f;
constexpr float kHillsFound = 0.5f;
constexpr float kValleysSettled = 0.75f;
constexpr float kValleysRanked = 1.0f;

/// Reports straight to the sink, without touching the scope's position.
void reportPosition(const ProgressScope &scope, float t)
{
    if (scope.sink())
        scope.sink()->report(scope.at(t));
}

void checkRatio(float ratio)
{
    if (!(std::isfinite(ratio) && ratio > 0.0f))
        throw std::invalid_argument("Segmentation: featureTol must be a positive finite ratio");
}

void checkBins(const blitz::Array<int, 1> &bins)
{
    if (bins.extent(0) < 1 || bins.lbound(0) < 0 || bins.ubound(0) >= Hill::kNoValley)
        throw std::invalid_argument("findHills: the bins must be numbered within 0 .. 255");
    for (int bin = bins.lbound(0); bin <= bins.ubound(0); ++bin)
        if (bins(bin) < 0)
            throw std::invalid_argument("findHills: negative bin count");
}

/// count > ratio * base. In double precision, so that the product of a float ratio and a count is
/// not rounded to float.
bool risesAbove(int count, double ratio, int base)
{
    return double(count) > ratio * double(base);
}

Hill hillOf(const Histogram1D &histogram, int peak, int valley)
{
    Hill hill;
    hill.peak = peak;
    hill.peakCount = histogram.bins(peak);
    if (valley == kNoCandidate) {
        hill.valley = Hill::kNoValley;
        hill.valleyCount = 0;
    } else {
        hill.valley = valley;
        hill.valleyCount = histogram.bins(valley);
    }
    hill.histogram = &histogram;
    return hill;
}

/// The greatest peak reachable leftwards from hill k without crossing a valley lower than k's own
/// (the first found on ties, so hill k itself wins them).
int leftDominantPeak(const std::vector<Hill> &hills, int first, int k)
{
    int dominant = k;
    for (int j = k - 1; j >= first && hills[j].valleyCount >= hills[k].valleyCount; --j)
        if (hills[j].peakCount > hills[dominant].peakCount)
            dominant = j;
    return dominant;
}

/// The greatest peak rightwards of hill k's valley, searched only while the left dominant peak is
/// still the higher one and without crossing a valley lower than k's own.
int rightDominantPeak(const std::vector<Hill> &hills, int end, int k, int left)
{
    int dominant = k + 1;
    for (int j = k + 2; j < end; ++j) {
        if (hills[left].peakCount <= hills[dominant].peakCount)
            break;
        if (hills[j].peakCount > hills[dominant].peakCount)
            dominant = j;
        if (hills[j].valleyCount < hills[k].valleyCount)
            break;
    }
    return dominant;
}

} // namespace

bool Segmentation<6, 0>::Hill::moreSalientThan(const Hill &other) const
{
    // lowerPeak / valleyCount > other.lowerPeak / other.valleyCount, cross-multiplied in 64 bits.
    if (valleyCount == 0)
        return other.valleyCount != 0;
    if (other.valleyCount == 0)
        return false;
    return std::int64_t(lowerPeak) * other.valleyCount
        > std::int64_t(other.lowerPeak) * valleyCount;
}

void Segmentation<6, 0>::findHills(const Histogram1D &histogram, std::vector<Hill> &hills,
                                   float ratio)
{
    checkRatio(ratio);
    const blitz::Array<int, 1> &bins = histogram.bins;
    checkBins(bins);

    const double x = ratio;
    int peak = bins.lbound(0);
    int valley = kNoCandidate;
    for (int i = bins.lbound(0) + 1; i <= bins.ubound(0); ++i) {
        const int count = bins(i);
        if (valley == kNoCandidate) {
            if (count > bins(peak))
                peak = i;
            else if (risesAbove(bins(peak), x, count))
                valley = i;
        } else if (bins(valley) > count) {
            valley = i;
        } else if (risesAbove(count, x, bins(valley))) {
            hills.push_back(hillOf(histogram, peak, valley));
            valley = kNoCandidate;
            peak = i;
        }
    }
    hills.push_back(hillOf(histogram, peak, kNoCandidate));
}

void Segmentation<6, 0>::rankValleys(Histogram1D &histogram, std::vector<Hill> &hills)
{
    const int first = histogram.firstHill;
    const int end = histogram.endHill;
    if (first < 0 || first > end || std::size_t(end) > hills.size())
        throw std::invalid_argument("rankValleys: the histogram's hills lie outside the list");

    histogram.bestValley = -1;
    for (int k = first; k + 1 < end; ++k) {
        const int left = leftDominantPeak(hills, first, k);
        const int right = rightDominantPeak(hills, end, k, left);
        Hill &hill = hills[std::size_t(k)];
        hill.lowerPeak = std::min(hills[left].peakCount, hills[right].peakCount);
        hill.peakDistance = hills[right].peak - hills[left].peak;
        if (k == first || hill.moreSalientThan(hills[std::size_t(histogram.bestValley)]))
            histogram.bestValley = k;
    }
}

bool Segmentation<6, 0>::watershedFirstAll(bool changed, ProgressScope scope)
{
    checkRatio(parameters_.featureTol);
    std::vector<int> stale;
    for (int channel = 0; channel < kLevels; ++channel)
        if (changed || parameters_.featureTol != cached_[channel].featureTol)
            stale.push_back(channel);
    if (stale.empty())
        return false;

    // Channels are independent work items: each rebuilds only its own hill list and the hill
    // indices of its own histograms. A thread that cannot start leaves its share to this one.
    std::size_t next = 0;
    WorkerPool pool(0, WorkerPool::StartFailure::CallerWorks);
    pool.run<int>(
        [&](int &channel) {
            if (next == stale.size())
                return false;
            channel = stale[next++];
            return true;
        },
        [this](int channel) { rebuildHillList(channel); });

    // Channel i ends at (i + 0.99) / 6 of the stage's range; each rebuilt channel reports its
    // steps in channel order once all are done.
    constexpr float kChannelEndOffset = 0.99f;
    float start = scope.at(scope.current());
    for (int channel = 0; channel < kLevels; ++channel) {
        const float end = scope.at((float(channel) + kChannelEndOffset) / float(kLevels));
        if (std::find(stale.begin(), stale.end(), channel) != stale.end()) {
            const ProgressScope range(scope.sink(), start, end);
            for (float step : {kListPrepared, kHillsFound, kValleysSettled, kValleysRanked})
                reportPosition(range, step);
        }
        start = end;
    }
    return true;
}

void Segmentation<6, 0>::rebuildHillList(int channel)
{
    std::vector<Hill> &hills = hillLists_[std::size_t(channel)];
    const int rowLo = cellHistograms_.lbound(0);
    const int rowHi = cellHistograms_.ubound(0);
    const int columnLo = cellHistograms_.lbound(1);
    const int columnHi = cellHistograms_.ubound(1);

    // The null hill, then room for one hill per cell.
    hills.clear();
    hills.reserve(std::size_t(cellHistograms_.numElements()) + 1);
    hills.push_back(nullHill());

    // Every cell's hills, cell by cell in array order; findHills settles each hill's valley.
    for (int gi = rowLo; gi <= rowHi; ++gi) {
        for (int gj = columnLo; gj <= columnHi; ++gj) {
            Histogram1D &histogram = cellHistograms_(gi, gj)(channel);
            histogram.firstHill = int(hills.size());
            findHills(histogram, hills, parameters_.featureTol);
            if (hills.size() > std::size_t(INT_MAX))
                throw std::length_error("Segmentation: too many hills for int indices");
            histogram.endHill = int(hills.size());
        }
    }

    for (int gi = rowLo; gi <= rowHi; ++gi)
        for (int gj = columnLo; gj <= columnHi; ++gj)
            rankValleys(cellHistograms_(gi, gj)(channel), hills);
}

Segmentation<6, 0>::Hill Segmentation<6, 0>::nullHill() const
{
    Hill hill;
    hill.peak = 0;
    hill.peakCount = 0;
    hill.valley = Hill::kNoValley;
    hill.valleyCount = 0;
    hill.histogram = &nullHistogram_;
    return hill;
}

} // namespace classification
