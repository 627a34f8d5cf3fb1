#pragma once

#include "model/NymaskCommand.h"

#include "engine/interface/NyEngine.h"

/// Creates the engine's status image for the source image's working-resolution image and hands
/// it to the model's status display. Not cancellable.
///
/// Made by the session opening for one session of the model; when that session was closed before
/// the command ran (or the model has no source image any more) the prepare step answers false
/// and the finish step changes nothing.
class NyCmdNewStatusImage : public NymaskCommand
{
public:
    explicit NyCmdNewStatusImage(GmModel *model);

    /// Takes the library handle and the working-resolution image (built when missing).
    bool prepare() override;
    void execute() override;
    /// Installs the status image (null when the engine made none) and refreshes the display.
    void finish() override;
    bool isCancellable() const override { return false; }

private:
    int sessionGeneration_;
    bool prepared_ = false;
    NyLibrary *library_ = nullptr;
    NyImage pixels_ {};
    NyImage *image_ = nullptr;
};
