#pragma once

#include "model/NyCmdUndoStackStep.h"

/// Undoes the newest undo step of the image's engine session.
class NyCmdUndo : public NyCmdUndoStackStep
{
public:
    explicit NyCmdUndo(GmModel *model);

protected:
    NyStatus runOn(EngineApi &engine, NySession *session) override;
};
