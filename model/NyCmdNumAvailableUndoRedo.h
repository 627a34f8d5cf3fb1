#pragma once

#include "model/NymaskCommand.h"

#include "engine/interface/NyEngine.h"

/// Reads the undo and redo counts of the image's engine session and announces them
/// (GmModel::nyUndoStackChanged). Never submitted: the command queue runs all three steps on the
/// GUI thread after each command that changes the undo stack, while no worker runs.
class NyCmdNumAvailableUndoRedo : public NymaskCommand
{
public:
    explicit NyCmdNumAvailableUndoRedo(GmModel *model);

    /// Takes the image's session; false without a model or a session.
    bool prepare() override;
    /// A count whose query fails is 0.
    void execute() override;
    void finish() override;

private:
    NySession *session_ = nullptr;
    int undos_ = 0;
    int redos_ = 0;
};
