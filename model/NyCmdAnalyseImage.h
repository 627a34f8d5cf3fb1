#pragma once

#include "model/NymaskCommand.h"

#include "engine/interface/NyEngine.h"

#include <QPointer>

class SegmentationStuff;

/// Runs the engine's edge analysis of a segmentation target with the applied edge-finding values
/// as they were when the command was made. On success the target's edge overlay is rebuilt; a
/// failed, cancelled or skipped analysis returns the applied values to the saved ones.
/// Cancellable; does not change the document.
class NyCmdAnalyseImage : public NymaskCommand
{
public:
    NyCmdAnalyseImage(GmModel *model, SegmentationStuff *target);

    /// The analysis session handle.
    QString details() const override;
    /// Takes the target's analysis session; false when the target or its session is gone.
    /// Clears the edge overlay.
    bool prepare() override;
    void execute() override;
    void finish() override;
    bool changesDocument() const override { return false; }

    /// The engine record of the applied values: tolerance (sensitivity - 1) x 0.01 in single
    /// precision, the width, and the low bytes of contrast and texture.
    const NyAnalysisParameters &parameters() const { return parameters_; }

private:
    QPointer<SegmentationStuff> target_;
    NyAnalysisParameters parameters_;
    NySession *analysisSession_ = nullptr;
    int status_ = 1;
};
