#pragma once

#include "model/NymaskCommand.h"

#include "engine/interface/NyEngine.h"

/// Deletes every undo and redo step of the image's engine session, so that nothing before it can be
/// undone. Not cancellable; changes the document and the undo stack.
class NyCmdClearUndoRedo : public NymaskCommand
{
public:
    explicit NyCmdClearUndoRedo(GmModel *model);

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
