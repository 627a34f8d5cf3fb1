/*
 * Whole-image cut-out command. Everything passed to the engine is captured in the constructor.
 * Prepare checks for an analysis, keep or delete marks, and a session. Execute runs the engine
 * while cutoutModificationCount holds 1, and finish stores the queue's modification count after a
 * success.
 */
#include "model/NyCmdGenerateMask.h"

#include "model/BlendingStuff.h"
#include "model/CvSourceImage.h"
#include "model/EngineApi.h"
#include "model/GmModel.h"
#include "model/GmStatusArray.h"
#include "model/NymaskThread.h"
#include "model/SegmentationStuff.h"

#include <QCoreApplication>

std::atomic<int> NyCmdGenerateMask::cutoutModificationCount {0};

namespace {

// Marks a cut-out in progress; it stays after a failed cut-out.
constexpr int cutoutRunning = 1;

NyImage engineImageOf(CvSourceImage *image)
{
    // Without an image, an empty engine record is passed.
    return image != nullptr ? image->engineImage() : NyImage {};
}

} // namespace

NyCmdGenerateMask::NyCmdGenerateMask(GmModel *model)
    : NymaskCommand(model, QCoreApplication::translate("NyCmdGenerateMask", "Creating Cut-out...")),
      blendWidth_(model->blendingStuff()->options.autoBlueWidthF_),
      blendRatio_(model->blendingStuff()->options.blendRatioF_),
      session_(model->segmentationStuff()->session),
      statusImage_(model->statusArray()->engineStatusImage()),
      target_(engineImageOf(model->blendImage())), source_(engineImageOf(model->sourceImage()))
{
}

bool NyCmdGenerateMask::prepare()
{
    const SegmentationStuff *image = model()->segmentationStuff();
    // Either a finished analysis or one still running is enough.
    if (!image->hasAnalysis() && image->runningAnalysis.isNull())
        return false;
    const NyPixelStatus present = model()->statusArray()->statusesPresent();
    // With only blend marks, or none at all, there is nothing to cut out.
    if ((present & (NyStatusKeep | NyStatusDelete)) == 0)
        return false;
    return session_ != nullptr;
}

void NyCmdGenerateMask::execute()
{
    // Stored before the engine call, so a reader never sees the previous success count while this
    // cut-out runs.
    cutoutModificationCount.store(cutoutRunning);
    executed_ = true;
    status_ = EngineApi::instance().generateMask(session_, nullptr, target_, source_, statusImage_,
                                                 nullptr, 0, blendWidth_, blendRatio_, nullptr, 0);
}

void NyCmdGenerateMask::finish()
{
    throwIfLibraryFailed(status_);
    model()->signalDirtyOutputImageSlot();
    NymaskThread *queue = NymaskThread::instance();
    // The count is recorded only after an executed, successful cut-out with a live queue;
    // otherwise the stored value is left as it is.
    if (executed_ && status_ == NyOk && queue != nullptr)
        cutoutModificationCount.store(queue->modificationCount());
}
