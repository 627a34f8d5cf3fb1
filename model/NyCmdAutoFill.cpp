/*
 * Auto-fill command. Prepare takes the session and status image from the single model. Execute
 * opens an undo step and fills the marks with the chosen mode and blend width. Finish refreshes
 * the status display and repaints.
 */
#include "model/NyCmdAutoFill.h"

#include "model/EngineApi.h"
#include "model/GmModel.h"
#include "model/GmStatusArray.h"
#include "model/SegmentationStuff.h"

#include <QCoreApplication>

NyCmdAutoFill::NyCmdAutoFill(GmModel *model, int mode, float blendWidth)
    : NymaskCommand(model, QCoreApplication::translate("NyCmdSelect", "Making Selection...")),
      mode_(mode), blendWidth_(blendWidth)
{
}

QString NyCmdAutoFill::details() const
{
    return QStringLiteral("mode %1, session %2").arg(mode_).arg(handleText(session_));
}

bool NyCmdAutoFill::prepare()
{
    // A command made for any model other than the single instance is refused.
    if (model() != &GmModel::instance())
        return false;
    session_ = model()->segmentationStuff()->session;
    statusImage_ = model()->statusArray()->engineStatusImage();
    return session_ != nullptr && statusImage_ != nullptr;
}

void NyCmdAutoFill::execute()
{
    EngineApi &engine = EngineApi::instance();
    status_ = engine.beginUndoStep(session_);
    // When the undo step fails, the fill is skipped and finish gets the undo step's status.
    if (status_ != NyOk)
        return;
    status_ = engine.autoFill(session_, statusImage_, nullptr, mode_, blendWidth_);
}

void NyCmdAutoFill::finish()
{
    throwIfLibraryFailed(status_);
    model()->statusArray()->refresh();
    model()->signalDirtyImageSlot();
}
