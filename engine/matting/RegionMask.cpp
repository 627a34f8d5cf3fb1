#include "engine/matting/RegionMask.h"

#include "engine/classification/WorkerPool.h"
#include "engine/interface/NyEngine.h"
#include "engine/matting/OctavePyramid.h"
#include "platform/ProcessorCount.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace classification {

namespace {

using tessel::utility::alphaChannel;
using tessel::utility::blueChannel;
using tessel::utility::ByteArray;
using tessel::utility::Colour;
using tessel::utility::ColourArray;
using tessel::utility::greenChannel;
using tessel::utility::Index2;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;
using tessel::utility::redChannel;

constexpr std::array<int, 3> colourChannels {redChannel, greenChannel, blueChannel};

// A keep or delete weight above this makes the pixel plain keep or delete.
constexpr double certainWeight = 0.99;

// Progress: the keep model, the delete model, then the rows of the pass.
constexpr float keepModelDone = 0.3f;
constexpr float deleteModelDone = 0.4f;
constexpr int rowsPerReport = 16;

// Blend pixels: the model colours must differ by more than the contrast threshold
// contrastScale x (contrastBase + contrastSpan x min(blendRatioGain x t, 1)) before colour
// counts; above dampingStart the blend ratio t shifts the weight to the geometric part.
constexpr double contrastScale = 2.828;
constexpr double contrastBase = 4.0;
constexpr double contrastSpan = 12.0;
constexpr double blendRatioGain = 3.0;
constexpr double dampingStart = 1.0 / 3.0;
constexpr double dampingGain = 1.5;
constexpr double blendMapScale = 255.0;
// The fraction of a pixel that neither propagation reached.
constexpr double undecidedFraction = 0.5;

enum class RowFinish {
    MarkDone, // maskToDo stays beside maskDone
    TradeToDoForDone // maskToDo gives way to maskDone
};

bool contains(const Rect &outer, const Rect &inner)
{
    return outer.lbound(0) <= inner.lbound(0) && outer.lbound(1) <= inner.lbound(1)
        && outer.ubound(0) >= inner.ubound(0) && outer.ubound(1) >= inner.ubound(1);
}

// floor(value) clipped to [lo, hi]; the clamp happens before the conversion.
int clampedFloor(double value, int lo, int hi)
{
    const double f = std::floor(value);
    if (!(f >= double(lo)))
        return lo;
    if (f > double(hi))
        return hi;
    return static_cast<int>(f);
}

// trunc(value) clipped to the int range; the clamp happens before the conversion.
int clampedTrunc(double value)
{
    const double t = std::trunc(value);
    if (!(t >= double(INT_MIN)))
        return INT_MIN;
    if (t > double(INT_MAX))
        return INT_MAX;
    return static_cast<int>(t);
}

// Where one target row (or column) falls at working resolution: the two working rows around it
// with their weights, and the nearest working row, all inside [lo, hi].
struct Footprint
{
    int first;
    int second;
    float firstWeight;
    float secondWeight;
    int nearest;
};

Footprint footprintOf(int target, float scale, int lo, int hi)
{
    const float position = float((target + 0.5) / scale);
    Footprint f;
    f.first = clampedFloor(position - 0.5, lo, hi);
    f.second = clampedFloor(position + 0.5, lo, hi);
    f.firstWeight = f.first == f.second ? 1.0f : float(f.second + 0.5 - position);
    f.secondWeight = 1.0f - f.firstWeight;
    f.nearest = clampedFloor(position, lo, hi);
    return f;
}

// The four working pixels around a target pixel and their bilinear weights, in the order
// (first row, first column), (first row, second column), (second row, first column),
// (second row, second column).
struct Corners
{
    std::array<Index2, 4> at;
    std::array<float, 4> weight;

    Corners(const Footprint &row, const Footprint &column)
        : at {Index2(row.first, column.first), Index2(row.first, column.second),
              Index2(row.second, column.first), Index2(row.second, column.second)},
          weight {row.firstWeight * column.firstWeight, row.firstWeight * column.secondWeight,
                  row.secondWeight * column.firstWeight, row.secondWeight * column.secondWeight}
    {
    }
};

float interpolatedBit(const ByteArray &status, const Corners &corners, unsigned char bit)
{
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i)
        sum += (status(corners.at[i]) & bit) != 0 ? corners.weight[i] : 0.0f;
    return sum;
}

// Target rectangle of a working rectangle: rows trunc(top x s) .. trunc((bottom + 1) x s - 1),
// columns alike, clipped to the target's domain.
Rect targetRectOf(const Rect &region, const tessel::utility::Vec<float, 2> &scale,
                  const Rect &targetDomain)
{
    Index2 lower, upper;
    for (int d = 0; d < 2; ++d) {
        const int a = clampedTrunc(double(region.lbound(d)) * scale(d));
        const int b = clampedTrunc((double(region.ubound(d)) + 1.0) * scale(d) - 1.0);
        lower(d) = std::min(a, b);
        upper(d) = std::max(a, b);
    }
    Rect rect(lower, upper);
    tessel::utility::intersectWith(rect, targetDomain);
    return rect;
}

void finishRow(ByteArray &status, int row, const Rect &region, RowFinish finish)
{
    for (int column = region.lbound(1); column <= region.ubound(1); ++column) {
        unsigned char &s = status(row, column);
        if ((s & maskToDo) == 0)
            continue;
        s = finish == RowFinish::MarkDone ? (s | maskDone)
                                          : static_cast<unsigned char>((s & ~maskToDo) | maskDone);
    }
}

// The rows the pass leaves behind, as a pass row by row marks them: every time the upper working
// row of the target rows' footprints moves on, the row it leaves gains maskDone; the last one
// trades maskToDo for it. A pixel only ever reads the marks of rows not yet left, so marking after
// the pass gives every pixel what it would have read.
void finishWorkMarks(ByteArray &status, const Rect &regionRect, const Rect &targetRect,
                     float rowScale)
{
    int lastRow = regionRect.lbound(0);
    for (int ty = targetRect.lbound(0); ty <= targetRect.ubound(0); ++ty) {
        const int first
            = footprintOf(ty, rowScale, regionRect.lbound(0), regionRect.ubound(0)).first;
        if (first != lastRow) {
            finishRow(status, lastRow, regionRect, RowFinish::MarkDone);
            lastRow = first;
        }
    }
    finishRow(status, lastRow, regionRect, RowFinish::TradeToDoForDone);
}

// Target rows first .. last, inclusive.
struct RowBand
{
    int first = 0;
    int last = -1;
};

// Hands out the rows of a target rectangle in bands that end on multiples of rowsPerReport.
class RowBands
{
public:
    explicit RowBands(const Rect &targetRect)
        : next_(targetRect.lbound(0)), last_(targetRect.ubound(0))
    {
    }

    /// How many bands are left to hand out.
    int remaining() const
    {
        return next_ > last_
            ? 0
            : bandStart(last_) / rowsPerReport - bandStart(next_) / rowsPerReport + 1;
    }

    bool next(RowBand &band)
    {
        if (next_ > last_)
            return false;
        band.first = next_;
        band.last = std::min(last_, bandStart(next_) + rowsPerReport - 1);
        next_ = band.last + 1;
        return true;
    }

private:
    // The first row of the band that holds `row`: the multiple of rowsPerReport at or below it.
    static int bandStart(int row)
    {
        const int remainder = row % rowsPerReport;
        return row - (remainder < 0 ? remainder + rowsPerReport : remainder);
    }

    int next_;
    int last_;
};

// Reports the pass's progress at every row that is a multiple of rowsPerReport, in row order:
// (row - first source row + 1) / target rows of the scope.
class RowProgress
{
public:
    RowProgress(ProgressScope &scope, int firstRow, int firstSourceRow, int targetRows)
        : scope_(scope), firstSourceRow_(firstSourceRow), targetRows_(float(targetRows)),
          next_(firstRow)
    {
    }

    /// Reports the rows up to `row` not reported yet. May throw NyExCancel.
    void reportThrough(int row)
    {
        for (; next_ <= row; ++next_) {
            if (next_ % rowsPerReport == 0 && scope_.sink() != nullptr)
                scope_.report(float(next_ - firstSourceRow_ + 1) / targetRows_);
        }
    }

private:
    ProgressScope &scope_;
    int firstSourceRow_;
    float targetRows_;
    int next_;
};

// The median of the cross around (row, column), each arm clipped to `area`: the third of the five
// pixels ordered by blue, then green, then red.
template<class Sample>
std::array<double, 3> crossMedian(const ColourArray<Sample> &source, int row, int column,
                                  const Rect &area)
{
    const int up = std::max(row - 1, area.lbound(0));
    const int down = std::min(row + 1, area.ubound(0));
    const int leftColumn = std::max(column - 1, area.lbound(1));
    const int rightColumn = std::min(column + 1, area.ubound(1));
    std::array<Colour<Sample>, 5> cross {source(row, column), source(up, column),
                                         source(down, column), source(row, leftColumn),
                                         source(row, rightColumn)};
    const auto before = [](const Colour<Sample> &a, const Colour<Sample> &b) {
        if (a(blueChannel) != b(blueChannel))
            return a(blueChannel) < b(blueChannel);
        if (a(greenChannel) != b(greenChannel))
            return a(greenChannel) < b(greenChannel);
        return a(redChannel) < b(redChannel);
    };
    std::nth_element(cross.begin(), cross.begin() + 2, cross.end(), before);
    const Colour<Sample> &m = cross[2];
    return {double(m(redChannel)), double(m(greenChannel)), double(m(blueChannel))};
}

/// The octave samples of one model at the working pixels of the pass, each taken once. The pass
/// visits nearest working rows in ascending order, so one slot per working column suffices: it
/// holds the sample of the newest row seen in that column.
class OctaveSampleCache
{
public:
    OctaveSampleCache(const OctavePyramid &pyramid, const Rect &region)
        : pyramid_(pyramid), firstColumn_(region.lbound(1)),
          samples_(std::size_t(region.ubound(1) - region.lbound(1) + 1)),
          rowOf_(samples_.size(), INT_MIN)
    {
    }

    const OctaveCell &at(const Index2 &nearest)
    {
        const std::size_t slot = std::size_t(nearest(1) - firstColumn_);
        if (rowOf_[slot] != nearest(0)) {
            samples_[slot] = sampleOctaves(float(nearest(0)), float(nearest(1)), pyramid_);
            rowOf_[slot] = nearest(0);
        }
        return samples_[slot];
    }

private:
    const OctavePyramid &pyramid_;
    int firstColumn_;
    std::vector<OctaveCell> samples_;
    std::vector<int> rowOf_;
};

/// The samples of both colour models that one worker has taken.
struct ModelSamples
{
    ModelSamples(const OctavePyramid &keepModel, const OctavePyramid &deleteModel,
                 const Rect &region)
        : keep(keepModel, region), drop(deleteModel, region)
    {
    }

    OctaveSampleCache keep;
    OctaveSampleCache drop;
};

// The model colour near a position; a model without any weight there (a class without borders in
// the model rectangle) stands back behind the pixel's own colour.
std::array<double, 3> modelColour(OctaveSampleCache &samples, const Index2 &nearest,
                                  const std::array<double, 3> &own)
{
    const OctaveCell &sum = samples.at(nearest);
    if (!(sum(3) > 0.0f))
        return own;
    return {double(sum(0) / sum(3)), double(sum(1) / sum(3)), double(sum(2) / sum(3))};
}

// The keep share of a working pixel from its distances: 0 on keep, 1 on delete.
double distanceFraction(unsigned char status, const DistancePair &pair)
{
    if (status & NyStatusKeep)
        return 0.0;
    if (status & NyStatusDelete)
        return 1.0;
    const double keep = pair(0);
    const double sum = keep + double(pair(1));
    if (!(sum > 0.0))
        return undecidedFraction;
    return keep / sum;
}

double dot(const std::array<double, 3> &a, const std::array<double, 3> &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

std::array<double, 3> minus(const std::array<double, 3> &a, const std::array<double, 3> &b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// A colour sample from a float: truncated toward zero, then clipped to [0, full scale]; NaN is 0.
template<class Sample> Sample clippedSample(float value, int fullScale)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= float(fullScale))
        return static_cast<Sample>(fullScale);
    return static_cast<Sample>(value);
}

template<MaskFormat Format> class RegionPass
{
    using Traits = MaskFormatTraits<Format>;
    using Sample = typename Traits::Sample;
    using Image = MaskImage<Format>;

public:
    RegionPass(Image &target, const Image &source, const ByteArray &status, const Rect &regionRect,
               const Rect &targetRect, float rowScale, const std::vector<Footprint> &columns,
               double opaqueFrom, const ByteArray &blendMap, const DistancePairArray &distancePairs)
        : target_(target), source_(source), status_(status), regionRect_(regionRect),
          targetRect_(targetRect), rowScale_(rowScale), columns_(columns), opaqueFrom_(opaqueFrom),
          blendMap_(blendMap), distancePairs_(distancePairs)
    {
    }

    /// Writes the target row `ty`. Reads the work marks as the call found them and writes nothing
    /// but the row's own target pixels, so rows may run side by side.
    void row(int ty, ModelSamples &models) const
    {
        const Footprint rowAt
            = footprintOf(ty, rowScale_, regionRect_.lbound(0), regionRect_.ubound(0));
        for (int tx = targetRect_.lbound(1); tx <= targetRect_.ubound(1); ++tx) {
            const Colour<Sample> &in = source_(ty, tx);
            if (double(in(alphaChannel)) < opaqueFrom_)
                continue;
            const Footprint &columnAt = columns_[std::size_t(tx - targetRect_.lbound(1))];
            const Index2 nearest(rowAt.nearest, columnAt.nearest);
            const unsigned char marks = status_(nearest);
            if ((marks & maskToDo) == 0 || (marks & maskDone) != 0)
                continue;

            const Corners corners(rowAt, columnAt);
            const float keepWeight = interpolatedBit(status_, corners, NyStatusKeep);
            const float deleteWeight = interpolatedBit(status_, corners, NyStatusDelete);
            Colour<Sample> &out = target_(ty, tx);
            if (double(keepWeight) > certainWeight)
                keep(out, in);
            else if (double(deleteWeight) > certainWeight)
                drop(out);
            else
                blend(out, ty, tx, corners, nearest, keepWeight, deleteWeight, models);
        }
    }

    void keep(Colour<Sample> &out, const Colour<Sample> &in) const
    {
        for (int channel : colourChannels)
            out(channel) = in(channel);
        out(alphaChannel) = static_cast<Sample>(Traits::fullScale);
    }

    void drop(Colour<Sample> &out) const { out = Colour<Sample>(Sample(0)); }

    // The decontaminated colour and estimated alpha of a pixel between keep and delete.
    // Double precision throughout; the output colour is held as a float before truncation.
    void blend(Colour<Sample> &out, int row, int column, const Corners &corners,
               const Index2 &nearest, float keepWeight, float deleteWeight,
               ModelSamples &models) const
    {
        const Colour<Sample> &in = source_(row, column);
        const std::array<double, 3> c {double(in(redChannel)), double(in(greenChannel)),
                                       double(in(blueChannel))};
        const std::array<double, 3> m = crossMedian(source_, row, column, targetRect_);

        std::array<double, 3> fg = modelColour(models.keep, nearest, c);
        std::array<double, 3> bg = modelColour(models.drop, nearest, c);
        const double k = keepWeight, e = deleteWeight;
        for (int i = 0; i < 3; ++i) {
            fg[i] = k * c[i] + (1.0 - k) * fg[i];
            bg[i] = e * c[i] + (1.0 - e) * bg[i];
        }
        const std::array<double, 3> towardsBackground = minus(bg, fg);
        const double lengthSquared = dot(towardsBackground, towardsBackground);
        const double length = std::sqrt(lengthSquared);

        const double t
            = interpolated(corners, [this](const Index2 &p) { return double(blendMap_(p)); })
            / blendMapScale;
        const double contrast
            = contrastScale * (contrastBase + contrastSpan * std::min(blendRatioGain * t, 1.0));
        const double damping = std::max(dampingGain * (t - dampingStart), 0.0);
        const double confidence
            = (1.0 - damping) * std::clamp((length - contrast) / contrast, 0.0, 1.0);

        double share = 0.0;
        if (confidence != 1.0) {
            const double d = interpolated(corners, [this](const Index2 &p) {
                return distanceFraction(status_(p), distancePairs_(p));
            });
            const double d3 = d * d * d;
            share = (1.0 - confidence) * (6.0 * d3 * d * d - 15.0 * d3 * d + 10.0 * d3);
        }
        if (confidence != 0.0) {
            const double am = dot(minus(m, fg), towardsBackground) / lengthSquared;
            const double ac = dot(minus(c, fg), towardsBackground) / lengthSquared;
            const double p = am * (1.0 - am + ac);
            share += confidence * std::clamp(p, 0.0, 1.0);
        }

        for (int i = 0; i < 3; ++i) {
            const float value = float(c[i] - share * towardsBackground[i]);
            out(colourChannels[i]) = clippedSample<Sample>(value, Traits::fullScale);
        }
        const double alpha = std::trunc((1.0 - share) * double(Traits::alphaFactor));
        out(alphaChannel) = clippedSample<Sample>(float(alpha), Traits::fullScale);
    }

private:
    template<class Value> double interpolated(const Corners &corners, Value value) const
    {
        double sum = 0.0;
        for (int i = 0; i < 4; ++i)
            sum += double(corners.weight[i]) * value(corners.at[i]);
        return sum;
    }

    Image &target_;
    const Image &source_;
    const ByteArray &status_;
    const Rect &regionRect_;
    const Rect &targetRect_;
    float rowScale_;
    const std::vector<Footprint> &columns_;
    double opaqueFrom_;
    const ByteArray &blendMap_;
    const DistancePairArray &distancePairs_;
};

void requireInputs(bool holds, const char *what)
{
    if (!holds)
        throw std::invalid_argument(what);
}

} // namespace

template<MaskFormat Format>
MaskImage<Format> widenModelImage(const ColourArray<unsigned char> &workingImage)
{
    using Traits = MaskFormatTraits<Format>;
    using Sample = typename Traits::Sample;
    if constexpr (!Traits::widensModelImage) {
        return workingImage;
    } else {
        MaskImage<Format> wide(workingImage.extent(0), workingImage.extent(1));
        wide.reindexSelf(workingImage.lbound());
        for (int row = workingImage.lbound(0); row <= workingImage.ubound(0); ++row) {
            for (int column = workingImage.lbound(1); column <= workingImage.ubound(1); ++column) {
                const Colour<unsigned char> &narrow = workingImage(row, column);
                Colour<Sample> &widened = wide(row, column);
                for (int channel = 0; channel < 4; ++channel)
                    widened(channel)
                        = static_cast<Sample>(double(narrow(channel)) * Traits::wideningFactor);
            }
        }
        return wide;
    }
}

template<MaskFormat Format>
int generateRegionMask(float opacityThreshold, MaskImage<Format> target,
                       const MaskImage<Format> &source, ByteArray status, const Rect &regionRect,
                       const Rect &modelRect, const tessel::utility::Vec<float, 2> &scale,
                       const ByteArray &blendMap, const DistancePairArray &distancePairs,
                       const MaskImage<Format> &modelImage, ProgressScope progress)
{
    using Traits = MaskFormatTraits<Format>;
    using Sample = typename Traits::Sample;

    if (tessel::utility::isEmpty(regionRect))
        return 0;
    const Rect targetDomain = tessel::utility::domainOf(target);
    requireInputs(std::isfinite(scale(0)) && scale(0) > 0.0f && std::isfinite(scale(1))
                      && scale(1) > 0.0f,
                  "mask scale not positive");
    requireInputs(contains(tessel::utility::domainOf(status), regionRect),
                  "region outside the status image");
    requireInputs(contains(tessel::utility::domainOf(blendMap), regionRect)
                      && contains(tessel::utility::domainOf(distancePairs), regionRect),
                  "region outside the blend map or the distances");
    requireInputs(contains(tessel::utility::domainOf(source), targetDomain),
                  "source does not cover the target");

    const Rect targetRect = targetRectOf(regionRect, scale, targetDomain);

    // Colour models of both sides.
    OctavePyramid keepModel;
    OctavePyramid deleteModel;
    buildOctavePyramid<Sample>(status, modelRect, NyStatusKeep, keepModel, modelImage,
                               progress.subScope(keepModelDone));
    buildOctavePyramid<Sample>(status, modelRect, NyStatusDelete, deleteModel, modelImage,
                               progress.subScope(deleteModelDone));
    ProgressScope rows = progress.subScope(1.0f);

    // Footprints of the target columns, computed once for all rows.
    std::vector<Footprint> columns;
    if (!tessel::utility::isEmpty(targetRect)) {
        for (int tx = targetRect.lbound(1); tx <= targetRect.ubound(1); ++tx)
            columns.push_back(
                footprintOf(tx, scale(1), regionRect.lbound(1), regionRect.ubound(1)));
    }

    // The pixel pass, in bands of target rows that the workers share out. No pixel depends on
    // another one's result, so the cut-out is the same for any number of workers.
    const RegionPass<Format> pass(target, source, status, regionRect, targetRect, scale(0), columns,
                                  double(opacityThreshold) * double(Traits::fullScale), blendMap,
                                  distancePairs);
    RowBands bands(targetRect);
    // No more workers than bands: a small preview does not start idle threads.
    // The pass never failed for want of threads: when one cannot start, the caller works too.
    WorkerPool pool(std::clamp(bands.remaining(), 1, platform::ProcessorCount::get()),
                    WorkerPool::StartFailure::CallerWorks);
    std::vector<ModelSamples> samples;
    samples.reserve(std::size_t(pool.threadCount()));
    for (int worker = 0; worker < pool.threadCount(); ++worker)
        samples.emplace_back(keepModel, deleteModel, regionRect);
    RowProgress progressOfRows(rows, targetRect.lbound(0), source.lbound(0), target.extent(0));
    pool.runPerWorker<RowBand>(
        [&](RowBand &band) {
            if (!bands.next(band))
                return false;
            // Rows of the bands handed out before count as passed.
            progressOfRows.reportThrough(band.first - 1);
            return true;
        },
        [&](const RowBand &band, int worker) {
            for (int ty = band.first; ty <= band.last; ++ty)
                pass.row(ty, samples[std::size_t(worker)]);
        });
    progressOfRows.reportThrough(targetRect.ubound(0));

    finishWorkMarks(status, regionRect, targetRect, scale(0));
    return 0;
}

template MaskImage<MaskFormat::Rgba8>
widenModelImage<MaskFormat::Rgba8>(const ColourArray<unsigned char> &);
template int generateRegionMask<MaskFormat::Rgba8>(
    float, MaskImage<MaskFormat::Rgba8>, const MaskImage<MaskFormat::Rgba8> &, ByteArray,
    const Rect &, const Rect &, const tessel::utility::Vec<float, 2> &, const ByteArray &,
    const DistancePairArray &, const MaskImage<MaskFormat::Rgba8> &, ProgressScope);
template MaskImage<MaskFormat::Rgba16>
widenModelImage<MaskFormat::Rgba16>(const ColourArray<unsigned char> &);
template int generateRegionMask<MaskFormat::Rgba16>(
    float, MaskImage<MaskFormat::Rgba16>, const MaskImage<MaskFormat::Rgba16> &, ByteArray,
    const Rect &, const Rect &, const tessel::utility::Vec<float, 2> &, const ByteArray &,
    const DistancePairArray &, const MaskImage<MaskFormat::Rgba16> &, ProgressScope);
template MaskImage<MaskFormat::Rgba15>
widenModelImage<MaskFormat::Rgba15>(const ColourArray<unsigned char> &);
template int generateRegionMask<MaskFormat::Rgba15>(
    float, MaskImage<MaskFormat::Rgba15>, const MaskImage<MaskFormat::Rgba15> &, ByteArray,
    const Rect &, const Rect &, const tessel::utility::Vec<float, 2> &, const ByteArray &,
    const DistancePairArray &, const MaskImage<MaskFormat::Rgba15> &, ProgressScope);

} // namespace classification
