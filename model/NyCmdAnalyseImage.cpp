/*
 * Edge-analysis command. The constructor turns the target's applied values into the engine record.
 * Prepare takes the session and empties the segments, and execute sets the parameters and then
 * analyses. Finish rebuilds the overlay or restores the applied values.
 */
#include "model/NyCmdAnalyseImage.h"

#include "model/EngineApi.h"
#include "model/GmModel.h"
#include "model/NymaskThread.h"
#include "model/SegmentationStuff.h"

#include <QCoreApplication>

namespace {

constexpr float toleranceStep = 0.01f;

NyAnalysisParameters parametersOf(const EDOs &edos)
{
    NyAnalysisParameters parameters {};
    // Sensitivity 1 gives tolerance 0, and sensitivity 51 gives 0.5.
    parameters.tolerance = float(edos.sensitivity.applied - 1) * toleranceStep;
    parameters.edgeWidth = edos.width.applied;
    // Only the low byte is kept, so a contrast of 300 becomes 44.
    parameters.edgeContrast = static_cast<unsigned char>(edos.contrast.applied & 0xff);
    parameters.textureFilter = static_cast<unsigned char>(edos.texture.applied & 0xff);
    return parameters;
}

} // namespace

NyCmdAnalyseImage::NyCmdAnalyseImage(GmModel *model, SegmentationStuff *target)
    : NymaskCommand(model,
                    QCoreApplication::translate("NyCmdAnalyseImage", "Finding Edges in Image...")),
      target_(target), parameters_(parametersOf(target->edos))
{
}

QString NyCmdAnalyseImage::details() const
{
    return handleText(analysisSession_);
}

bool NyCmdAnalyseImage::prepare()
{
    if (target_.isNull() || target_->analysisSession == nullptr)
        return false;
    analysisSession_ = target_->analysisSession;
    // The old segments are emptied and the image repainted before the analysis starts.
    target_->segments = SegmentList();
    model()->signalDirtyImageSlot();
    return true;
}

void NyCmdAnalyseImage::execute()
{
    EngineApi &engine = EngineApi::instance();
    status_ = engine.setAnalysisParameters(analysisSession_, parameters_);
    // The analysis runs only after the parameters are accepted; otherwise status_ keeps the
    // failing code for finish.
    if (status_ == NyOk)
        status_ = engine.analyseImage(analysisSession_, nymask::progressCallback);
}

void NyCmdAnalyseImage::finish()
{
    throwIfLibraryFailed(status_);
    if (target_.isNull())
        return;
    // Success counts only if the target still holds the very session this command analysed. A
    // replaced or dropped session takes the restore branch.
    if (status_ == NyOk && target_->analysisSession != nullptr
        && target_->analysisSession == analysisSession_) {
        emit model()->smegChanged();
        target_->updateEdgeOverlay();
    } else {
        target_->edos.restoreApplied();
    }
}
