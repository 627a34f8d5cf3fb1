#pragma once

#include "model/NymaskCommand.h"

#include "engine/interface/NyEngine.h"

/// Fills small holes (size 3) in the marks of the latest status edit of the image's session.
///
/// The engine cleans only the latest selection, whatever statuses were asked for, so the status
/// mask (2 keep, 4 delete, 8 blend, 14 all three; 0 for the last stroke only) is only logged
/// (`details`). The cleaning joins the latest edit's undo step. Finishes like a stroke: the status
/// display is refreshed and the image repainted. Cancellable; changes the document and the undo
/// stack.
class NyCmdDespeckleSelection : public NymaskCommand
{
public:
    static constexpr unsigned char despeckleSize = 3;

    NyCmdDespeckleSelection(GmModel *model, int statusMask);

    /// The status mask asked for and the session handle.
    QString details() const override;
    /// False without a session or a status image.
    bool prepare() override;
    void execute() override;
    /// Throws Error for a failed library; then refreshes the status display and repaints.
    void finish() override;
    bool changesUndoStack() const override { return true; }

private:
    int statusMask_;
    NySession *session_ = nullptr;
    NyImage *statusImage_ = nullptr;
    int status_ = 0;
};
