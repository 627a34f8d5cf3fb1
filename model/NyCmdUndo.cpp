#include "model/NyCmdUndo.h"

#include "model/EngineApi.h"
#include "model/GmModel.h"
#include "model/GmStatusArray.h"
#include "model/SegmentationStuff.h"

#include <QCoreApplication>

NyCmdUndo::NyCmdUndo(GmModel *model)
    : NymaskCommand(model, QCoreApplication::translate("NyCmdUndo", "Undoing..."))
{
}

bool NyCmdUndo::prepare()
{
    session_ = model()->segmentationStuff()->session;
    return session_ != nullptr;
}

void NyCmdUndo::execute()
{
    status_ = EngineApi::instance().undo(session_);
}

void NyCmdUndo::finish()
{
    throwIfLibraryFailed(status_);
    model()->statusArray()->refresh();
    model()->signalDirtyImageSlot();
}
