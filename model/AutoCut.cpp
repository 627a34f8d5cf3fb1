/*
 * Keeps at most one mask command alive for the model: each request cancels the previous command
 * and submits a new one to the NymaskThread queue, and the busy state ends when the newest command
 * is destroyed.
 */
#include "model/AutoCut.h"

#include "model/GmModel.h"
#include "model/NyCmdGenerateMask.h"
#include "model/NymaskThread.h"

AutoCut::AutoCut(GmModel *model) : model_(model) { }

AutoCut::~AutoCut()
{
    // Stops the running command's destruction from reaching this object.
    disconnect(runningConnection_);
}

void AutoCut::cutoutNeededSlot()
{
    NymaskThread *queue = NymaskThread::instance();
    if (model_->sourceImage() == nullptr || queue == nullptr || !queue->isAccepting())
        return;
    if (busy_ == 0) {
        busy_ = 1;
        emit busyStateChangedTo(true);
    } else {
        // Disconnect first: only the destruction of the newest command ends the busy state.
        disconnect(runningConnection_);
        queue->cancel(running_);
    }
    running_ = new NyCmdGenerateMask(model_);
    runningConnection_
        = connect(running_, &QObject::destroyed, this, &AutoCut::cutoutCmdFinishedSlot);
    queue->submit(running_, NymaskThread::Ordinary);
}

void AutoCut::cutoutCmdFinishedSlot()
{
    // A notification arriving while not busy emits nothing.
    if (busy_ == 0)
        return;
    busy_ = 0;
    running_ = nullptr;
    emit busyStateChangedTo(false);
    emit model_->outputImageOpacityChanged();
}
