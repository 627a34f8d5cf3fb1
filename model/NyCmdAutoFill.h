#pragma once

#include "model/NymaskCommand.h"

#include "engine/interface/NyEngine.h"

/// Completes the marks of the whole image in a new undo step: with mode 0 the engine finds out
/// whether keep or delete is marked and fills the rest with the other status; mode 4 (with Keep)
/// takes the delete marks as given and fills the rest with keep; mode 2 (with Delete) takes the
/// keep marks and fills the rest with delete. A blend band of the given width (image pixels at
/// the working resolution, as the blending settings hold it) separates the two.
///
/// Finishes like a stroke: the status display is refreshed and the image repainted. Cancellable;
/// changes the document and the undo stack.
class NyCmdAutoFill : public NymaskCommand
{
public:
    enum Mode { FindOut = 0, KeepMarked = 2, DeleteMarked = 4 };

    NyCmdAutoFill(GmModel *model, int mode, float blendWidth);

    /// The mode and the session handle.
    QString details() const override;
    /// False without a session or a status image.
    bool prepare() override;
    void execute() override;
    /// Throws Error for a failed library; then refreshes the status display and repaints.
    void finish() override;
    bool changesUndoStack() const override { return true; }

private:
    int mode_;
    float blendWidth_;
    NySession *session_ = nullptr;
    NyImage *statusImage_ = nullptr;
    int status_ = 0;
};
