#pragma once

#include "model/NyCmdUndoStackStep.h"

/// Re-applies the newest undone step of the image's engine session.
class NyCmdRedo : public NyCmdUndoStackStep
{
public:
    explicit NyCmdRedo(GmModel *model);

protected:
    NyStatus runOn(EngineApi &engine, NySession *session) override;
};
