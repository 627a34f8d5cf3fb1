#pragma once

#include "model/NymaskCommand.h"

#include "engine/interface/NyEngine.h"

/// Ends the model's engine library (every session and status image it still holds goes with it);
/// its finish step clears the model's handle. Not cancellable.
class NyCmdFinish : public NymaskCommand
{
public:
    explicit NyCmdFinish(GmModel *model);
    /// Ends `library`, which the model does not hold; the model's handle is left alone.
    NyCmdFinish(GmModel *model, NyLibrary *library);

    /// Takes the model's library handle (unless one was given); false when there is none.
    bool prepare() override;
    void execute() override;
    /// Clears the model's handle (when it ended that one), then throws Error for a failed
    /// library.
    void finish() override;
    bool isCancellable() const override { return false; }

private:
    NyLibrary *library_ = nullptr;
    bool modelsLibrary_ = true;
    int status_ = 1;
};
