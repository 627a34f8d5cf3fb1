// The per-format front ends of mask generation.

#include "engine/interface/NyInImage.h"
#include "engine/interface/NyInSession.h"
#include "engine/interface/SessionState.h"

namespace {

using classification::MaskFormat;
using tessel::utility::ColourArray;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

// The share of the caller's progress scope given to core generation. It runs from the scope's
// present position up to 0.75 of its own range, and nothing here reports the rest.
constexpr float coreDone = 0.75f;

// Shared body of the three format wrappers. Format selects the MaskSamples sample type handed to
// SessionState::generateMask. The target is taken by value and passed on as the copy to be
// written.
template<MaskFormat Format>
NyStatus generateMaskFor(NyInSession &session,
                         classification::SessionState::MaskSamples<Format> targetCopy,
                         const classification::SessionState::MaskSamples<Format> &source,
                         NyInImage &statusImage, const Rect *workingRect,
                         const tessel::utility::Vec<float, 2> &scale, float autoBlendWidth,
                         float blendValue, ProgressScope &progress)
{
    // Generation needs a finished analysis. An unanalysed session returns before any session state
    // is read or written.
    if (session.analysed == 0)
        return NyErrNotAnalysis;
    // The status image supplies the per-pixel statuses and the segmentation supplies the
    // edge-width map. The child progress scope is cut off the caller's scope at this moment, which
    // moves the caller's position to coreDone.
    const int answer = session.state->generateMask<Format>(
        source, statusImage.statusArray(), targetCopy, workingRect, scale, autoBlendWidth,
        blendValue, session.state->segmentation.edgeWidthMap(), progress.subScope(coreDone));
    // Any nonzero answer from the core is reported as NyErrFormat, and its actual value is not
    // passed on.
    return answer == 0 ? NyStatus(NyOk) : NyStatus(NyErrFormat);
}

} // namespace

// Entry for 8-bit samples, bound to MaskFormat::Rgba8.
NyStatus NyInSession::generateMaskFormat1(ColourArray<unsigned char> targetCopy,
                                          const ColourArray<unsigned char> &source,
                                          NyInImage &statusImage, const Rect *workingRect,
                                          const tessel::utility::Vec<float, 2> &scale,
                                          float autoBlendWidth, float blendValue,
                                          ProgressScope &progress)
{
    return generateMaskFor<MaskFormat::Rgba8>(*this, targetCopy, source, statusImage, workingRect,
                                              scale, autoBlendWidth, blendValue, progress);
}

// Takes the same unsigned short arrays as generateMaskFormat3. Only the chosen function tells
// Rgba16 apart from Rgba15.
NyStatus NyInSession::generateMaskFormat2(ColourArray<unsigned short> targetCopy,
                                          const ColourArray<unsigned short> &source,
                                          NyInImage &statusImage, const Rect *workingRect,
                                          const tessel::utility::Vec<float, 2> &scale,
                                          float autoBlendWidth, float blendValue,
                                          ProgressScope &progress)
{
    return generateMaskFor<MaskFormat::Rgba16>(*this, targetCopy, source, statusImage, workingRect,
                                               scale, autoBlendWidth, blendValue, progress);
}

// Entry for 16-bit arrays whose samples are treated as MaskFormat::Rgba15.
NyStatus NyInSession::generateMaskFormat3(ColourArray<unsigned short> targetCopy,
                                          const ColourArray<unsigned short> &source,
                                          NyInImage &statusImage, const Rect *workingRect,
                                          const tessel::utility::Vec<float, 2> &scale,
                                          float autoBlendWidth, float blendValue,
                                          ProgressScope &progress)
{
    return generateMaskFor<MaskFormat::Rgba15>(*this, targetCopy, source, statusImage, workingRect,
                                               scale, autoBlendWidth, blendValue, progress);
}
