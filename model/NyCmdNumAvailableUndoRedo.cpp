/*
 * Reads the engine session's undo and redo counts on the calling thread and emits them through the
 * model's nyUndoStackChanged signal.
 */
#include "model/NyCmdNumAvailableUndoRedo.h"

#include "model/EngineApi.h"
#include "model/GmModel.h"
#include "model/SegmentationStuff.h"

#include <QCoreApplication>

NyCmdNumAvailableUndoRedo::NyCmdNumAvailableUndoRedo(GmModel *model)
    : NymaskCommand(
        model, QCoreApplication::translate("NyCmdNumAvailableUndoRedo", "Examining undo stack..."))
{
}

bool NyCmdNumAvailableUndoRedo::prepare()
{
    if (model() == nullptr)
        return false;
    session_ = model()->segmentationStuff()->session;
    return session_ != nullptr;
}

void NyCmdNumAvailableUndoRedo::execute()
{
    EngineApi &engine = EngineApi::instance();
    int count = 0;
    // count is reset before each query, and an answer other than NyOk yields 0, so one failed
    // query cannot carry over the other's value.
    undos_ = engine.numAvailableUndo(session_, &count) == NyOk ? count : 0;
    count = 0;
    redos_ = engine.numAvailableRedo(session_, &count) == NyOk ? count : 0;
}

void NyCmdNumAvailableUndoRedo::finish()
{
    emit model()->nyUndoStackChanged(quint32(undos_), quint32(redos_));
}
