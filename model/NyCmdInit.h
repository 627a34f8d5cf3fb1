#pragma once

#include "model/NymaskCommand.h"

#include "engine/interface/NyEngine.h"

/// Creates a new engine library for a newly set image; its finish step hands the handle (null
/// when the engine could not make one) to the document model, and ends the library again when
/// the image was closed meanwhile. Not cancellable.
class NyCmdInit : public NymaskCommand
{
public:
    explicit NyCmdInit(GmModel *model);

    void execute() override;
    void finish() override;
    bool isCancellable() const override { return false; }

private:
    int sessionGeneration_;
    NyLibrary *library_ = nullptr;
};
