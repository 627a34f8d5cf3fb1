/*
 * Runs one undo-stack operation: prepare() takes the session, execute() hands it to the subclass's
 * runOn() on the worker, and finish() checks the library.
 */
#include "model/NyCmdUndoStackStep.h"

#include "model/EngineApi.h"
#include "model/GmModel.h"
#include "model/GmStatusArray.h"
#include "model/SegmentationStuff.h"

NyCmdUndoStackStep::NyCmdUndoStackStep(GmModel *model, const QString &statusText, Statuses statuses)
    : NymaskCommand(model, statusText), statuses_(statuses)
{
}

bool NyCmdUndoStackStep::prepare()
{
    session_ = model()->segmentationStuff()->session;
    return session_ != nullptr;
}

void NyCmdUndoStackStep::execute()
{
    status_ = runOn(EngineApi::instance(), session_);
}

void NyCmdUndoStackStep::finish()
{
    throwIfLibraryFailed(status_);
    // Only operations built with Statuses::Changed redraw the status display.
    if (statuses_ == Statuses::Changed) {
        model()->statusArray()->refresh();
        model()->signalDirtyImageSlot();
    }
}
