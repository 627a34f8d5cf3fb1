/*
 * Drives the edge analysis for the document model. analyse applies the settings, cancels the
 * command still pending and submits a new one. The overlay is rebuilt from the analysis session on
 * request, and takeSessions hands the engine handles out and resets the overlay.
 */
#include "model/SegmentationStuff.h"

#include "model/GmModel.h"
#include "model/NyCmdAnalyseImage.h"
#include "model/NymaskThread.h"

SegmentationStuff::SegmentationStuff(GmModel *model, QObject *parent)
    : QObject(parent), model_(model)
{
}

SegmentationStuff::~SegmentationStuff() = default;

void SegmentationStuff::analyse()
{
    edos.applyAll();
    NymaskThread *queue = NymaskThread::instance();
    // runningAnalysis is a QPointer, so once the queue has destroyed the previous command it is
    // null and no cancel is sent.
    if (queue && runningAnalysis)
        queue->cancel(runningAnalysis);
    auto *command = new NyCmdAnalyseImage(model_, this);
    runningAnalysis = command;
    emit model_->imageAnalysisHasBegun();
    if (queue)
        queue->submit(command);
    else
        delete command;
    emit model_->smegChanged();
}

void SegmentationStuff::updateEdgeOverlay()
{
    segments.build(analysisSession);
    model_->signalDirtyImageSlot();
}

bool SegmentationStuff::hasAnalysis() const
{
    return analysisSession != nullptr && analysisSession->analysed != 0;
}

void SegmentationStuff::takeSessions(NySession **takenSession, NySession **takenAnalysis)
{
    *takenSession = session;
    *takenAnalysis = analysisSession;
    session = nullptr;
    analysisSession = nullptr;
    segments = SegmentList();
}
