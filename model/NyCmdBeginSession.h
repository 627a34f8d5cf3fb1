#pragma once

#include "model/NymaskCommand.h"

#include "engine/interface/NyEngine.h"

#include <QPointer>

class SegmentationStuff;

/// Begins the engine session on the source image's working-resolution image. Its finish step
/// gives the session to the image's segmentation settings and tells the model, with the engine's
/// suggested edge-finding values, that the session has begun. Not cancellable.
///
/// Made by the session opening for one session of the model; when that session was closed before
/// the command ran, the prepare step answers false, and a session that comes back after the
/// close is ended at once.
class NyCmdBeginSession : public NymaskCommand
{
public:
    explicit NyCmdBeginSession(GmModel *model);

    /// The new session handle (null until execute).
    QString details() const override;
    bool prepare() override;
    void execute() override;
    void finish() override;
    bool isCancellable() const override { return false; }

private:
    int sessionGeneration_;
    NyLibrary *library_ = nullptr;
    NyImage pixels_ {};
    QPointer<SegmentationStuff> target_;
    bool targetAlive_ = false;
    NySession *session_ = nullptr;
    NyAnalysisParameters suggested_ {};
};
