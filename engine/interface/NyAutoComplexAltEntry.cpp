// Automatic blend marking after a Delete or Keep stroke, on the selection the stroke left.

#include "engine/interface/AutoBlend.h"
#include "engine/interface/EntryFrame.h"
#include "engine/interface/SessionState.h"

namespace {

/// The segmentation results the marking reads; empty until an analysis has filled them.
classification::BlendMaps blendMapsOf(const classification::SessionState &state)
{
    const classification::Segmentation<6, 0> &segmentation = state.segmentation;
    classification::BlendMaps maps;
    maps.gradient.reference(segmentation.gradientImage());
    maps.edgeWidth.reference(segmentation.edgeWidthMap());
    maps.byteScale = segmentation.byteScale();
    maps.imageTol = segmentation.parameters().imageTol;
    return maps;
}

} // namespace

extern "C" NyStatus NyAutoComplexAlt(NySession *handle, NyImage *image, float blendWidth,
                                     NyProgressCallback progress)
{
    return nymask::runOperation(
        handle, image, nymask::ImageArgument::Required, progress, nymask::FrameRules {},
        [&](NyInSession &session, NyInImage *statusImage, tessel::utility::ProgressScope &scope) {
            if (!session.analysed)
                return NyStatus(NyErrNotAnalysis);
            classification::SessionState &state = *session.state;
            tessel::utility::ByteArray status = statusImage->statusArray();
            classification::AutoBlend::mark(state, status, blendMapsOf(state), blendWidth, scope);
            return NyStatus(NyOk);
        });
}
