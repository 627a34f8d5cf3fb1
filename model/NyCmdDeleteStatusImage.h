#pragma once

#include "model/NymaskCommand.h"

#include "engine/interface/NyEngine.h"

/// Drops the engine's status image from the document. The constructor detaches it from the
/// status display at once (the model announces a null status image); the engine only checks the
/// handle, since the library frees its status images when it ends. Not cancellable.
class NyCmdDeleteStatusImage : public NymaskCommand
{
public:
    explicit NyCmdDeleteStatusImage(GmModel *model);

    void execute() override;
    /// Throws Error for a failed library; clears the model's status image and refreshes.
    void finish() override;
    bool isCancellable() const override { return false; }

private:
    NyImage *image_;
    int status_ = 1;
};
