#pragma once

#include "model/NymaskCommand.h"

#include "engine/interface/NyEngine.h"

/// Re-applies the newest undone step of the image's engine session and refreshes the status
/// display. Not cancellable; changes the document and the undo stack.
class NyCmdRedo : public NymaskCommand
{
public:
    explicit NyCmdRedo(GmModel *model);

    /// Takes the image's session; false when there is none.
    bool prepare() override;
    void execute() override;
    void finish() override;
    bool isCancellable() const override { return false; }
    bool changesUndoStack() const override { return true; }

private:
    NySession *session_ = nullptr;
    int status_ = 0;
};
