#pragma once

#include "model/NymaskCommand.h"

#include "engine/interface/NyEngine.h"

class EngineApi;

/// A command that runs one undo-stack operation on the image's engine session (undo, redo,
/// clear). Its prepare step takes the session and answers false without one; its finish step
/// throws Error for a failed library and, for the operations that change statuses, refreshes
/// the status display and repaints. Not cancellable; changes the document and the undo stack.
class NyCmdUndoStackStep : public NymaskCommand
{
public:
    bool prepare() override;
    void execute() override;
    void finish() override;
    bool isCancellable() const override { return false; }
    bool changesUndoStack() const override { return true; }

protected:
    /// Whether the operation changes the statuses shown.
    enum class Statuses { Unchanged, Changed };

    NyCmdUndoStackStep(GmModel *model, const QString &statusText, Statuses statuses);
    /// The engine call, on the worker thread.
    virtual NyStatus runOn(EngineApi &engine, NySession *session) = 0;

private:
    Statuses statuses_;
    NySession *session_ = nullptr;
    int status_ = 0;
};
