// The mask generation core of the session state: completes one-sided marks, settles the trivial
// outcomes, and runs the mask pixel pass over the working rectangle.

#include "engine/classification/AutoFill.h"

#include "engine/interface/FaultInjection.h"
#include "engine/interface/NyEngine.h"
#include "engine/interface/SessionState.h"
#include "engine/matting/GeodesicDistance.h"
#include "engine/matting/RegionMask.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

namespace classification {

namespace {

using tessel::utility::alphaChannel;
using tessel::utility::ByteArray;
using tessel::utility::ColourArray;
using tessel::utility::Index2;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

constexpr unsigned char workMarksCleared = 0x3f;

// Source pixels whose alpha is below this share of full scale are left out of the cut-out.
constexpr float opacityThreshold = 1.0f;
// The core's answer when the request misses the image.
constexpr int emptyRequest = 1;
// A request smaller than the image keeps its auto fill on a stack of this size.
constexpr int previewUndoGroups = 100;
// The context rectangle grows the request by the image size divided by this, per axis.
constexpr int contextDivisor = 16;
constexpr float blendMapScale = 255.0f;

// Progress of the core and of its class check.
constexpr float classesChecked = 0.1f;
constexpr float distancesDone = 0.2f;
constexpr float pixelPassDone = 0.9f;
constexpr float autoFillDone = 0.2f;
// The copying paths report after every this many target rows (from the calling thread).
constexpr int rowsPerReport = 16;

bool holdsBit(const ByteArray &status, const Rect &area, unsigned char bit)
{
    for (int r = area.lbound(0); r <= area.ubound(0); ++r)
        for (int c = area.lbound(1); c <= area.ubound(1); ++c)
            if (status(r, c) & bit)
                return true;
    return false;
}

bool contains(const Rect &outer, const Rect &inner)
{
    return outer.lbound(0) <= inner.lbound(0) && outer.lbound(1) <= inner.lbound(1)
        && outer.ubound(0) >= inner.ubound(0) && outer.ubound(1) >= inner.ubound(1);
}

bool sameRect(const Rect &a, const Rect &b)
{
    return a.lbound(0) == b.lbound(0) && a.lbound(1) == b.lbound(1) && a.ubound(0) == b.ubound(0)
        && a.ubound(1) == b.ubound(1);
}

// trunc(value) limited to the int range, the limit applied before the conversion.
int truncatedToInt(double value)
{
    const double t = std::trunc(value);
    if (!(t > double(INT32_MIN)))
        return INT32_MIN;
    if (t > double(INT32_MAX))
        return INT32_MAX;
    return int(t);
}

/// W at target resolution: rows trunc(top x s) .. trunc((bottom + 1) x s - 1), columns alike,
/// clipped to `targetDomain`.
Rect targetRectOf(const Rect &working, const tessel::utility::Vec<float, 2> &scale,
                  const Rect &targetDomain)
{
    Rect rect;
    for (int d = 0; d < 2; ++d) {
        rect.lbound(d) = truncatedToInt(double(working.lbound(d)) * scale(d));
        rect.ubound(d) = truncatedToInt((double(working.ubound(d)) + 1.0) * scale(d) - 1.0);
    }
    tessel::utility::intersectWith(rect, targetDomain);
    return rect;
}

/// W grown by (image rows - 1) / 16 rows and (image columns - 1) / 16 columns per side, inside the
/// image.
Rect contextOf(const Rect &working, const Rect &domain)
{
    const Index2 grow = (domain.ubound() - domain.lbound()) / contextDivisor;
    Rect context(working.lbound() - grow, working.ubound() + grow);
    tessel::utility::intersectWith(context, domain);
    return context;
}

/// The blend map byte for a blend ratio: trunc(ratio x 255), the ratio clamped to 0..1 first.
unsigned char blendMapValue(float blendValue)
{
    if (!(blendValue > 0.0f))
        return 0;
    if (blendValue >= 1.0f)
        return static_cast<unsigned char>(blendMapScale);
    return static_cast<unsigned char>(blendValue * blendMapScale);
}

/// Runs `row(r)` for every row of `rect` top to bottom on the calling thread, reporting the rows
/// done to `progress` every rowsPerReport rows. May throw NyExCancel between rows.
template<class Row> void forEachRowReporting(const Rect &rect, ProgressScope progress, Row row)
{
    const float rows = float(rect.ubound(0) - rect.lbound(0) + 1);
    for (int r = rect.lbound(0); r <= rect.ubound(0); ++r) {
        row(r);
        const int done = r - rect.lbound(0) + 1;
        if (done % rowsPerReport == 0)
            progress.report(float(done) / rows);
    }
}

/// out := in over out's domain (in covers it).
template<class Sample>
void copyPixels(const ColourArray<Sample> &in, ColourArray<Sample> &out, ProgressScope progress)
{
    const Rect rect = tessel::utility::domainOf(out);
    if (in.stride(1) != 1 || out.stride(1) != 1) {
        forEachRowReporting(rect, progress, [&](int r) {
            for (int c = rect.lbound(1); c <= rect.ubound(1); ++c)
                out(r, c) = in(r, c);
        });
        return;
    }
    const std::size_t rowBytes
        = std::size_t(out.extent(1)) * sizeof(tessel::utility::Colour<Sample>);
    forEachRowReporting(rect, progress, [&](int r) {
        std::memcpy(static_cast<void *>(&out(r, rect.lbound(1))),
                    static_cast<const void *>(&in(r, rect.lbound(1))), rowBytes);
    });
}

/// Every pixel of `out` fully transparent, its colours as they were.
template<class Sample> void clearAlpha(ColourArray<Sample> &out, ProgressScope progress)
{
    const Rect rect = tessel::utility::domainOf(out);
    forEachRowReporting(rect, progress, [&](int r) {
        for (int c = rect.lbound(1); c <= rect.ubound(1); ++c)
            out(r, c)(alphaChannel) = 0;
    });
}

void clearWorkMarks(ByteArray &status, const Rect &working)
{
    ByteArray area = tessel::utility::subarrayKeepingIndices(status, working);
    area &= workMarksCleared;
}

/// Every working pixel of W is to be processed; marks left from elsewhere do not count.
void markToDo(ByteArray &status, const Rect &working)
{
    ByteArray area = tessel::utility::subarrayKeepingIndices(status, working);
    area = (area & workMarksCleared) | maskToDo;
}

/// Undoes the newest `groups` groups of `undo` (at most as many as it holds); once a group is
/// undone, the redo list holds nothing but this call's groups and is emptied.
void takeBack(UndoStack &undo, int groups, DirtyDomain &dirty)
{
    const int undoable = std::min(groups, undo.undoCount());
    for (int i = 0; i < undoable; ++i)
        undo.undo(dirty);
    if (undoable > 0)
        undo.clearRedo();
}

/// The request's undo stack: the session's for a whole-image request, else one of its own.
class RequestUndo
{
public:
    RequestUndo(UndoStack &session, bool wholeImage)
        : local_(wholeImage ? nullptr : std::make_unique<UndoStack>(previewUndoGroups)),
          stack_(local_ ? *local_ : session)
    {
    }

    UndoStack &stack() { return stack_; }
    bool isLocal() const { return local_ != nullptr; }

private:
    std::unique_ptr<UndoStack> local_;
    UndoStack &stack_;
};

template<MaskFormat Format>
MaskImage<Format> modelImageFor(const MaskImage<Format> &source,
                                const ColourArray<unsigned char> &workingImage)
{
    // At scale 1 the source is the working image in the target's own samples.
    if (source.extent(0) == workingImage.extent(0) && source.extent(1) == workingImage.extent(1))
        return source;
    return widenModelImage<Format>(workingImage);
}

} // namespace

MaskClassCheck SessionState::prepareMaskStatus(UndoStack &undo, int &groupsOpened,
                                               const Rect &workingRect, ByteArray &status,
                                               const Rect &context, float autoBlendWidth,
                                               const ByteArray &edgeWidths, ProgressScope progress)
{
    const Rect &whole = domain();
    const bool partial = !sameRect(workingRect, whole);
    ByteArray inWorking = tessel::utility::subarrayKeepingIndices(status, workingRect);

    MaskClassCheck check;
    check.modelRect = whole;
    const auto lookInWorking = [&] {
        check.keep = holdsBit(status, workingRect, NyStatusKeep);
        check.drop = holdsBit(status, workingRect, NyStatusDelete);
        if (check.keep && check.drop)
            check.modelRect = context;
    };
    const auto fill = [&](ByteArray area) {
        undo.beginGroup();
        ++groupsOpened;
        const unsigned char marked = check.keep ? NyStatusKeep : NyStatusDelete;
        autoFill(*this, area, std::nullopt, marked, autoBlendWidth, edgeWidths, &undo,
                 progress.subScope(autoFillDone));
    };

    if (partial)
        lookInWorking();
    if (check.keep && check.drop)
        return check;

    if (check.keep != check.drop && holdsBit(status, workingRect, NyStatusUnassigned)) {
        fill(inWorking);
        lookInWorking();
        if (check.keep && check.drop)
            return check;
    }

    check.keep = check.keep || holdsBit(status, whole, NyStatusKeep);
    check.drop = check.drop || holdsBit(status, whole, NyStatusDelete);
    if (check.keep != check.drop && holdsBit(status, whole, NyStatusUnassigned)) {
        fill(tessel::utility::subarrayKeepingIndices(status, whole));
        lookInWorking();
        if (!(check.keep && check.drop) && partial) {
            check.keep = check.keep || holdsBit(status, whole, NyStatusKeep);
            check.drop = check.drop || holdsBit(status, whole, NyStatusDelete);
        }
    }
    return check;
}

template<MaskFormat Format>
int SessionState::generateMask(const MaskSamples<Format> &source, ByteArray status,
                               MaskSamples<Format> target, const Rect *rect,
                               const tessel::utility::Vec<float, 2> &scale, float autoBlendWidth,
                               float blendValue, const ByteArray &edgeWidthMap,
                               ProgressScope progress)
{
    // Working rectangle.
    Rect working = domain();
    if (rect)
        tessel::utility::intersectWith(working, *rect);
    if (tessel::utility::isEmpty(working))
        return emptyRequest;

    if (!contains(tessel::utility::domainOf(status), domain()))
        throw std::invalid_argument("status image smaller than the session's image");
    if (!contains(tessel::utility::domainOf(source), tessel::utility::domainOf(target)))
        throw std::invalid_argument("source does not cover the target");
    if (!(scale(0) > 0.0f && scale(1) > 0.0f && std::isfinite(scale(0)) && std::isfinite(scale(1))))
        throw std::invalid_argument("mask scale not positive");

    // Target rectangle and the request's undo stack.
    const Rect targetRect = targetRectOf(working, scale, tessel::utility::domainOf(target));
    const bool wholeImage = sameRect(working, domain());
    RequestUndo requestUndo(undoStack, wholeImage);
    UndoStack &undo = requestUndo.stack();
    int groupsOpened = 0;

    try {
        const MaskClassCheck check
            = prepareMaskStatus(undo, groupsOpened, working, status, contextOf(working, domain()),
                                autoBlendWidth, edgeWidthMap, progress.subScope(classesChecked));

        if (!tessel::utility::isEmpty(targetRect)) {
            MaskSamples<Format> out = tessel::utility::subarrayKeepingIndices(target, targetRect);
            MaskSamples<Format> in = tessel::utility::viewKeepingIndices(source, targetRect);
            if (!check.drop) {
                // Nothing to delete: the cut-out is the source.
                copyPixels(in, out, progress.subScope(pixelPassDone));
            } else if (!check.keep) {
                // Nothing to keep: everything transparent, colours as they were.
                clearAlpha(out, progress.subScope(pixelPassDone));
            } else {
                nymask::FaultInjection::noteAllocation();
                ByteArray blendMap;
                tessel::utility::resizeTo(blendMap, working);
                blendMap = blendMapValue(blendValue);
                const DistancePairArray distances
                    = geodesicDistance(tessel::utility::subarrayKeepingIndices(status, working),
                                       progress.subScope(distancesDone));

                std::fputs("---Octaves---\n", stderr);
                markToDo(status, working);
                nymask::FaultInjection::noteAllocation();
                const MaskSamples<Format> model = modelImageFor<Format>(source, image);
                generateRegionMask<Format>(opacityThreshold, out, in, status, working,
                                           check.modelRect, scale, blendMap, distances, model,
                                           progress.subScope(pixelPassDone));
            }
        }

        // A smaller request leaves the status image as it found it.
        if (requestUndo.isLocal()) {
            std::printf("nUndo %d\n", undo.undoCount());
            std::fflush(stdout);
            takeBack(undo, undo.undoCount(), dirty);
        }
        clearWorkMarks(status, working);
    } catch (...) {
        clearWorkMarks(status, working);
        takeBack(undo, groupsOpened, dirty);
        throw;
    }
    return 0;
}

template int SessionState::generateMask<MaskFormat::Rgba8>(
    const MaskSamples<MaskFormat::Rgba8> &, ByteArray, MaskSamples<MaskFormat::Rgba8>, const Rect *,
    const tessel::utility::Vec<float, 2> &, float, float, const ByteArray &, ProgressScope);
template int
SessionState::generateMask<MaskFormat::Rgba16>(const MaskSamples<MaskFormat::Rgba16> &, ByteArray,
                                               MaskSamples<MaskFormat::Rgba16>, const Rect *,
                                               const tessel::utility::Vec<float, 2> &, float, float,
                                               const ByteArray &, ProgressScope);
template int
SessionState::generateMask<MaskFormat::Rgba15>(const MaskSamples<MaskFormat::Rgba15> &, ByteArray,
                                               MaskSamples<MaskFormat::Rgba15>, const Rect *,
                                               const tessel::utility::Vec<float, 2> &, float, float,
                                               const ByteArray &, ProgressScope);

} // namespace classification
