// Mask generation as the host calls it: the cut-out of the status image, written into a
// full-resolution RGBA target from a same-sized source.

#include "engine/interface/EntryFrame.h"
#include "engine/interface/FaultInjection.h"
#include "engine/interface/SessionState.h"
#include "engine/matting/MaskScale.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

using tessel::utility::ColourArray;
using tessel::utility::Index2;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

/// The caller's pixels as an array (rows = height, columns = width, base (0, 0)), or nothing when
/// the record cannot describe such an image: no pixels, sizes not positive, a stride that does not
/// hold a row or is not a whole number of pixels, pixels not aligned for the samples, or a size
/// beyond the address range.
template<class Sample> std::optional<ColourArray<Sample>> callerPixels(const NyImage &record)
{
    constexpr std::int64_t bytesPerPixel = sizeof(tessel::utility::Colour<Sample>);
    if (!record.pixels || record.width <= 0 || record.height <= 0)
        return std::nullopt;
    if (record.stride < std::int64_t(record.width) * bytesPerPixel
        || record.stride % bytesPerPixel != 0)
        return std::nullopt;
    if (reinterpret_cast<std::uintptr_t>(record.pixels) % alignof(Sample) != 0)
        return std::nullopt;
    if (std::uint64_t(record.height) * std::uint64_t(record.stride) > std::uint64_t(PTRDIFF_MAX))
        return std::nullopt;
    return ColourArray<Sample>(static_cast<tessel::utility::Colour<Sample> *>(record.pixels),
                               blitz::shape(record.height, record.width),
                               blitz::shape(int(record.stride / bytesPerPixel), 1),
                               blitz::neverDeleteData);
}

/// The blend ratio limited to 0..1; NaN stays as it is (the core counts it as 0).
float clampedBlendValue(float value)
{
    if (value < 0.0f)
        return 0.0f;
    if (value > 1.0f)
        return 1.0f;
    return value;
}

/// The caller's rectangle (x, y, width, height) with inclusive corners, limited to the int range;
/// empty when a size is not positive.
Rect requestRect(const NyMaskRect &record)
{
    if (record.mask.width <= 0 || record.mask.height <= 0)
        return tessel::utility::emptyRect();
    const std::int64_t lastRow = std::int64_t(record.y) + record.mask.height - 1;
    const std::int64_t lastColumn = std::int64_t(record.x) + record.mask.width - 1;
    return Rect(Index2(record.y, record.x),
                Index2(int(std::min<std::int64_t>(lastRow, INT32_MAX)),
                       int(std::min<std::int64_t>(lastColumn, INT32_MAX))));
}

/// The working rectangle at target resolution: lower corner x s, (upper corner + 1) x s - 1, inside
/// the target.
Rect scaledRect(const Rect &working, int scale, const Rect &targetDomain)
{
    if (tessel::utility::isEmpty(working))
        return tessel::utility::emptyRect();
    Rect scaled;
    for (int d = 0; d < 2; ++d) {
        const std::int64_t lower = std::int64_t(working.lbound(d)) * scale;
        const std::int64_t upper = (std::int64_t(working.ubound(d)) + 1) * scale - 1;
        scaled.lbound(d) = int(std::clamp<std::int64_t>(lower, targetDomain.lbound(d),
                                                        std::int64_t(targetDomain.ubound(d)) + 1));
        scaled.ubound(d) = int(std::clamp<std::int64_t>(
            upper, std::int64_t(targetDomain.lbound(d)) - 1, targetDomain.ubound(d)));
    }
    return scaled;
}

/// Copies the pixels of `rect` row by row; both arrays hold their rows' pixels side by side.
template<class Sample>
void copyRows(const ColourArray<Sample> &from, ColourArray<Sample> &to, const Rect &rect)
{
    const std::size_t rowBytes = std::size_t(rect.ubound(1) - rect.lbound(1) + 1)
        * sizeof(tessel::utility::Colour<Sample>);
    for (int r = rect.lbound(0); r <= rect.ubound(0); ++r)
        std::memcpy(static_cast<void *>(&to(r, rect.lbound(1))),
                    static_cast<const void *>(&from(r, rect.lbound(1))), rowBytes);
}

/// A new array over `rect` (an empty one based at (0, 0) for an empty rectangle) holding the
/// pixels of `image` there.
template<class Sample> ColourArray<Sample> copyOf(ColourArray<Sample> &image, const Rect &rect)
{
    if (tessel::utility::isEmpty(rect))
        return ColourArray<Sample>(0, 0);
    nymask::FaultInjection::noteAllocation();
    ColourArray<Sample> copy(tessel::utility::plusOneExpr(rect));
    copy.reindexSelf(rect.lbound());
    copyRows(image, copy, rect);
    return copy;
}

/// Writes `copy` back over its own rectangle of `image`.
template<class Sample> void copyBack(const ColourArray<Sample> &copy, ColourArray<Sample> &image)
{
    const Rect rect = tessel::utility::domainOf(copy);
    if (copy.size() == 0 || tessel::utility::isEmpty(rect))
        return;
    copyRows(copy, image, rect);
}

/// What a request asks for, in both resolutions.
struct MaskRequest
{
    const Rect *workingRect = nullptr; ///< null: the whole image
    Rect targetRect = tessel::utility::emptyRect();
    tessel::utility::Vec<float, 2> scale {1.0f, 1.0f};
    float autoBlendWidth = 0.0f;
    float blendValue = 0.0f;
};

template<class Sample, class FrontEnd>
NyStatus runFormat(NyInSession &session, NyInImage &statusImage, const NyImage &targetRecord,
                   const NyImage &sourceRecord, MaskRequest request, ProgressScope &progress,
                   FrontEnd frontEnd)
{
    std::optional<ColourArray<Sample>> target = callerPixels<Sample>(targetRecord);
    std::optional<ColourArray<Sample>> source = callerPixels<Sample>(sourceRecord);
    if (!target || !source || target->extent(0) != source->extent(0)
        || target->extent(1) != source->extent(1))
        return NyErrArgument;

    const Index2 targetSize(targetRecord.height, targetRecord.width);
    const int scale = classification::maskScaleFactor(
        targetSize, Index2(statusImage.height, statusImage.width));
    request.scale = tessel::utility::Vec<float, 2>(float(scale), float(scale));
    const Rect targetDomain = tessel::utility::domainOf(*target);
    request.targetRect = request.workingRect ? scaledRect(*request.workingRect, scale, targetDomain)
                                             : targetDomain;

    ColourArray<Sample> copy = copyOf(*target, request.targetRect);
    const NyStatus status
        = (session.*frontEnd)(copy, *source, statusImage, request.workingRect, request.scale,
                              request.autoBlendWidth, request.blendValue, progress);
    // The target changes only when the whole request succeeded.
    if (status == NyOk)
        copyBack(copy, *target);
    return status;
}

NyStatus generateMask(NyInSession &session, NyInImage &statusImage, const NyMaskRect *rect,
                      const NyImage &target, const NyImage &source, float autoBlendWidth,
                      float blendValue, ProgressScope &progress)
{
    MaskRequest request;
    request.autoBlendWidth = autoBlendWidth;
    request.blendValue = clampedBlendValue(blendValue);
    Rect working(Index2(0, 0), Index2(statusImage.height - 1, statusImage.width - 1));
    if (rect) {
        tessel::utility::intersectWith(working, requestRect(*rect));
        request.workingRect = &working;
    }

    switch (source.format) {
    case NyFormatRgba8:
        return runFormat<unsigned char>(session, statusImage, target, source, request, progress,
                                        &NyInSession::generateMaskFormat1);
    case NyFormatRgba16:
        return runFormat<unsigned short>(session, statusImage, target, source, request, progress,
                                         &NyInSession::generateMaskFormat2);
    case NyFormatRgba15:
        return runFormat<unsigned short>(session, statusImage, target, source, request, progress,
                                         &NyInSession::generateMaskFormat3);
    default:
        return NyErrFormat;
    }
}

} // namespace

extern "C" NyStatus NyGenerateMask(NySession *handle, const NyMaskRect *rect, NyImage target,
                                   NyImage source, NyImage *image, const void *forcedEdges,
                                   int forcedEdgeCount, float autoBlendWidth, float blendValue,
                                   const void *patches, int patchCount)
{
    // Nothing in this system passes forced edges or patches; their entries are not read.
    (void)forcedEdges;
    (void)forcedEdgeCount;
    (void)patches;
    (void)patchCount;
    // Mask generation keeps its undo work to itself: a cancel or lack of memory publishes what
    // changed and leaves the session's undo stack alone.
    const nymask::FrameRules rules {nymask::CancelRule::Cancellable, nymask::AbortRule::PublishOnly,
                                    nymask::MemoryRule::Recoverable};
    return nymask::runOperation(
        handle, image, nymask::ImageArgument::Required, nullptr, rules,
        [&](NyInSession &session, NyInImage *statusImage, ProgressScope &progress) {
            try {
                return generateMask(session, *statusImage, rect, target, source, autoBlendWidth,
                                    blendValue, progress);
            } catch (const NyExCancel &) {
                throw;
            } catch (const std::bad_alloc &) {
                throw;
            } catch (...) {
                // Any other failure fails the library; the host still learns what changed.
                session.publishDirtyRectangle();
                throw;
            }
        });
}
