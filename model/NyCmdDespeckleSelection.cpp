/*
 * Despeckle command. Prepare takes the session and status image from the single model, and execute
 * asks the engine to fill holes up to the fixed size. Finish refreshes the status display and
 * repaints.
 */
#include "model/NyCmdDespeckleSelection.h"

#include "model/EngineApi.h"
#include "model/GmModel.h"
#include "model/GmStatusArray.h"
#include "model/SegmentationStuff.h"

#include <QCoreApplication>

NyCmdDespeckleSelection::NyCmdDespeckleSelection(GmModel *model, int statusMask)
    : NymaskCommand(model, QCoreApplication::translate("NyCmdSelect", "Making Selection...")),
      statusMask_(statusMask)
{
}

QString NyCmdDespeckleSelection::details() const
{
    return QStringLiteral("statuses %1, session %2").arg(statusMask_).arg(handleText(session_));
}

bool NyCmdDespeckleSelection::prepare()
{
    // A command made for any model other than the single instance is refused.
    if (model() != &GmModel::instance())
        return false;
    session_ = model()->segmentationStuff()->session;
    statusImage_ = model()->statusArray()->engineStatusImage();
    return session_ != nullptr && statusImage_ != nullptr;
}

void NyCmdDespeckleSelection::execute()
{
    // statusMask_ is not passed on; only the session, status image and the fixed size 3 reach the
    // engine.
    status_ = EngineApi::instance().despeckleSelection(session_, statusImage_, despeckleSize);
}

void NyCmdDespeckleSelection::finish()
{
    throwIfLibraryFailed(status_);
    model()->statusArray()->refresh();
    model()->signalDirtyImageSlot();
}
