/*
 * Supplies the undo-stack step's engine call, which clears undo and redo for the session; the
 * statuses are reported as unchanged.
 */
#include "model/NyCmdClearUndoRedo.h"

#include "model/EngineApi.h"

#include <QCoreApplication>

NyCmdClearUndoRedo::NyCmdClearUndoRedo(GmModel *model)
    : NyCmdUndoStackStep(
        model, QCoreApplication::translate("NyCmdClearUndoRedo", "Clearing Undo Stack..."),
        Statuses::Unchanged)
{
}

NyStatus NyCmdClearUndoRedo::runOn(EngineApi &engine, NySession *session)
{
    return engine.clearUndoRedo(session);
}
