// Auto fill as the host calls it: complete a status image that holds only keep or only delete.

#include "engine/classification/AutoFill.h"
#include "engine/interface/EntryFrame.h"
#include "engine/interface/MaskRegion.h"
#include "engine/interface/SessionState.h"

#include <optional>

namespace {

using classification::SessionState;
using tessel::utility::ByteArray;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

constexpr int findOutMode = 0;
constexpr int keepMarked = 2;
constexpr int deleteMarked = 4;
constexpr unsigned char markBits = 0x06;

constexpr float modeKnown = 0.1f;

/// The keep and delete bits of the first pixel in row-major order that has either, or 0.
unsigned char firstMarkIn(const ByteArray &status, const Rect &box)
{
    for (int r = box.lbound(0); r <= box.ubound(0); ++r)
        for (int c = box.lbound(1); c <= box.ubound(1); ++c)
            if (const unsigned char bits = status(r, c) & markBits)
                return bits;
    return 0;
}

} // namespace

extern "C" NyStatus NyAutoFill(NySession *handle, NyImage *image, const NyMaskRect *area, int mode,
                               float blendWidth)
{
    return nymask::runOperation(
        handle, image, nymask::ImageArgument::Required, nullptr, nymask::FrameRules {},
        [&](NyInSession &session, NyInImage *statusImage, ProgressScope &progress) {
            SessionState &state = *session.state;
            // Edge widths exist only after an analysis; without them there is no band.
            const ByteArray noEdgeWidths;
            const ByteArray &edgeWidths
                = session.analysed == 1 ? state.segmentation.edgeWidthMap() : noEdgeWidths;
            const float width = session.analysed == 1 ? blendWidth : 0.0f;
            if (mode != findOutMode && mode != keepMarked && mode != deleteMarked)
                return NyStatus(NyErrFormat);

            ByteArray status = statusImage->statusArray();
            std::optional<Rect> domainBox;
            if (area) {
                // Only the rectangle counts; the record's mask bytes are not read.
                NyMaskRect bare = *area;
                bare.mask.pixels = nullptr;
                const std::optional<nymask::MaskRegion> region = nymask::maskRegionOf(bare);
                if (!region)
                    return NyStatus(NyErrArgument);
                domainBox = region->rect;
            }

            unsigned char marked = static_cast<unsigned char>(mode);
            if (mode == findOutMode) {
                Rect box = state.domain();
                if (domainBox)
                    tessel::utility::intersectWith(box, *domainBox);
                marked = tessel::utility::isEmpty(box) ? 0 : firstMarkIn(status, box);
                if (marked == 0)
                    return NyStatus(NyErrFormat);
            }
            progress.report(modeKnown);

            classification::autoFill(state, status, domainBox, marked, width, edgeWidths,
                                     &state.undoStack, progress.subScope(1.0f));
            return NyStatus(NyOk);
        });
}
