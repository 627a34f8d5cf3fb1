#include "engine/matting/RegionMask.h"

#include "engine/matting/OctavePyramid.h"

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

constexpr unsigned char keepBit = 0x02;
constexpr unsigned char deleteBit = 0x04;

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

// The model colour near a position; a model without any weight there (a class without borders in
// the model rectangle) stands back behind the pixel's own colour.
/// The octave sample of the working pixel last asked for. Neighbouring target pixels share their
/// nearest working pixel (scales above 1), so the pass samples each pyramid once per run of them.
class OctaveSampleCache
{
public:
    explicit OctaveSampleCache(const OctavePyramid &pyramid)
        : pyramid_(pyramid)
    {
    }
    const OctaveCell &at(const Index2 &nearest)
    {
        if (!valid_ || nearest(0) != last_(0) || nearest(1) != last_(1)) {
            sum_ = sampleOctaves(float(nearest(0)), float(nearest(1)), pyramid_);
            last_ = nearest;
            valid_ = true;
        }
        return sum_;
    }

private:
    const OctavePyramid &pyramid_;
    Index2 last_;
    OctaveCell sum_;
    bool valid_ = false;
};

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
    if (status & keepBit)
        return 0.0;
    if (status & deleteBit)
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
    RegionPass(const Image &source, const ByteArray &status, const Rect &targetRect,
               const ByteArray &blendMap, const DistancePairArray &distancePairs,
               const OctavePyramid &keepModel, const OctavePyramid &deleteModel)
        : source_(source), status_(status), targetRect_(targetRect), blendMap_(blendMap),
          distancePairs_(distancePairs), keepModel_(keepModel), deleteModel_(deleteModel)
    {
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
               const Index2 &nearest, float keepWeight, float deleteWeight) const
    {
        const Colour<Sample> &in = source_(row, column);
        const std::array<double, 3> c {double(in(redChannel)), double(in(greenChannel)),
                                       double(in(blueChannel))};
        const std::array<double, 3> m = crossMedian(source_, row, column, targetRect_);

        std::array<double, 3> fg = modelColour(keepSamples_, nearest, c);
        std::array<double, 3> bg = modelColour(deleteSamples_, nearest, c);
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

    const Image &source_;
    const ByteArray &status_;
    const Rect &targetRect_;
    const ByteArray &blendMap_;
    const DistancePairArray &distancePairs_;
    const OctavePyramid &keepModel_;
    const OctavePyramid &deleteModel_;
    mutable OctaveSampleCache keepSamples_{keepModel_};
    mutable OctaveSampleCache deleteSamples_{deleteModel_};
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
    buildOctavePyramid<Sample>(status, modelRect, keepBit, keepModel, modelImage,
                               progress.subScope(keepModelDone));
    buildOctavePyramid<Sample>(status, modelRect, deleteBit, deleteModel, modelImage,
                               progress.subScope(deleteModelDone));
    ProgressScope rows = progress.subScope(1.0f);

    // Footprints of the target columns, computed once for all rows.
    std::vector<Footprint> columns;
    if (!tessel::utility::isEmpty(targetRect)) {
        for (int tx = targetRect.lbound(1); tx <= targetRect.ubound(1); ++tx)
            columns.push_back(
                footprintOf(tx, scale(1), regionRect.lbound(1), regionRect.ubound(1)));
    }

    const RegionPass<Format> pass(source, status, targetRect, blendMap, distancePairs, keepModel,
                                  deleteModel);
    const double opaqueFrom = double(opacityThreshold) * double(Traits::fullScale);
    const float rowCount = float(target.extent(0));
    int lastRow = regionRect.lbound(0);
    for (int ty = targetRect.lbound(0); ty <= targetRect.ubound(0); ++ty) {
        const Footprint rowAt
            = footprintOf(ty, scale(0), regionRect.lbound(0), regionRect.ubound(0));
        if (rowAt.first != lastRow) {
            finishRow(status, lastRow, regionRect, RowFinish::MarkDone);
            lastRow = rowAt.first;
        }
        for (int tx = targetRect.lbound(1); tx <= targetRect.ubound(1); ++tx) {
            const Colour<Sample> &in = source(ty, tx);
            if (double(in(alphaChannel)) < opaqueFrom)
                continue;
            const Footprint &columnAt = columns[std::size_t(tx - targetRect.lbound(1))];
            const Index2 nearest(rowAt.nearest, columnAt.nearest);
            const unsigned char marks = status(nearest);
            if ((marks & maskToDo) == 0 || (marks & maskDone) != 0)
                continue;

            const Corners corners(rowAt, columnAt);
            const float keepWeight = interpolatedBit(status, corners, keepBit);
            const float deleteWeight = interpolatedBit(status, corners, deleteBit);
            Colour<Sample> &out = target(ty, tx);
            if (double(keepWeight) > certainWeight)
                pass.keep(out, in);
            else if (double(deleteWeight) > certainWeight)
                pass.drop(out);
            else
                pass.blend(out, ty, tx, corners, nearest, keepWeight, deleteWeight);
        }
        if (ty % rowsPerReport == 0 && rows.sink() != nullptr)
            rows.report(float(ty - source.lbound(0) + 1) / rowCount);
    }
    finishRow(status, lastRow, regionRect, RowFinish::TradeToDoForDone);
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
