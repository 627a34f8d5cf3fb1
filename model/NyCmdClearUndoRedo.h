#pragma once

#include "model/NyCmdUndoStackStep.h"

/// Deletes every undo and redo step of the image's engine session, so that nothing before it can be
/// undone.
class NyCmdClearUndoRedo : public NyCmdUndoStackStep
{
public:
    explicit NyCmdClearUndoRedo(GmModel *model);

protected:
    NyStatus runOn(EngineApi &engine, NySession *session) override;
};
