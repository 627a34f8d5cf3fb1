#include "model/NyCmdRedo.h"

#include "model/EngineApi.h"
#include "model/GmModel.h"
#include "model/GmStatusArray.h"
#include "model/SegmentationStuff.h"

#include <QCoreApplication>

NyCmdRedo::NyCmdRedo(GmModel *model)
    : NymaskCommand(model, QCoreApplication::translate("NyCmdRedo", "Redoing..."))
{
}

bool NyCmdRedo::prepare()
{
    session_ = model()->segmentationStuff()->session;
    return session_ != nullptr;
}

void NyCmdRedo::execute()
{
    status_ = EngineApi::instance().redo(session_);
}

void NyCmdRedo::finish()
{
    throwIfLibraryFailed(status_);
    model()->statusArray()->refresh();
    model()->signalDirtyImageSlot();
}
