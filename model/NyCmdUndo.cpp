/*
 * Undo step: runOn() calls the engine's undo on the session, and the base class then refreshes the
 * shown statuses.
 */
#include "model/NyCmdUndo.h"

#include "model/EngineApi.h"

#include <QCoreApplication>

NyCmdUndo::NyCmdUndo(GmModel *model)
    : NyCmdUndoStackStep(model, QCoreApplication::translate("NyCmdUndo", "Undoing..."),
                         Statuses::Changed)
{
}

NyStatus NyCmdUndo::runOn(EngineApi &engine, NySession *session)
{
    return engine.undo(session);
}
