/*
 * Redo step: runOn() calls the engine's redo on the session, and the base class then refreshes the
 * shown statuses.
 */
#include "model/NyCmdRedo.h"

#include "model/EngineApi.h"

#include <QCoreApplication>

NyCmdRedo::NyCmdRedo(GmModel *model)
    : NyCmdUndoStackStep(model, QCoreApplication::translate("NyCmdRedo", "Redoing..."),
                         Statuses::Changed)
{
}

NyStatus NyCmdRedo::runOn(EngineApi &engine, NySession *session)
{
    return engine.redo(session);
}
