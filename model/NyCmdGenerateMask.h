#pragma once

#include "model/NymaskCommand.h"

#include "engine/interface/NyEngine.h"

#include <atomic>

/// Computes the whole-image cut-out into the blend image from the status image and the session's
/// analysis. Everything it hands to the engine is taken when the command is made. Cancellable;
/// changes the document and the undo stack.
class NyCmdGenerateMask : public NymaskCommand
{
public:
    explicit NyCmdGenerateMask(GmModel *model);

    /// False unless the image has a finished analysis or one pending, unless keep or delete is
    /// present, or without a session.
    bool prepare() override;
    void execute() override;
    /// Throws Error for a failed library; marks the blend image changed; after a successful
    /// cut-out records the queue's modification count.
    void finish() override;
    bool changesUndoStack() const override { return true; }

    /// 1 while a cut-out runs or after one failed; the queue's modification count when the last
    /// whole-image cut-out succeeded. Written on the worker, read on the GUI thread.
    static std::atomic<int> cutoutModificationCount;

private:
    float blendWidth_;
    float blendRatio_;
    NySession *session_;
    NyImage *statusImage_;
    NyImage target_ {};
    NyImage source_ {};
    bool executed_ = false;
    int status_ = 0;
};
