#include "model/NyCmdClearUndoRedo.h"

#include "model/EngineApi.h"
#include "model/GmModel.h"
#include "model/SegmentationStuff.h"

#include <QCoreApplication>

NyCmdClearUndoRedo::NyCmdClearUndoRedo(GmModel *model)
    : NymaskCommand(model,
                    QCoreApplication::translate("NyCmdClearUndoRedo", "Clearing Undo Stack..."))
{
}

bool NyCmdClearUndoRedo::prepare()
{
    session_ = model()->segmentationStuff()->session;
    return session_ != nullptr;
}

void NyCmdClearUndoRedo::execute()
{
    status_ = EngineApi::instance().clearUndoRedo(session_);
}

void NyCmdClearUndoRedo::finish()
{
    throwIfLibraryFailed(status_);
}
