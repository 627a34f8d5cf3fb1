#pragma once

#include "engine/interface/NyEngine.h"
#include "model/EDOs.h"
#include "model/SegmentList.h"

#include <QObject>
#include <QPointer>

class GmModel;
class NyCmdAnalyseImage;

/// The edge-finding settings of the image together with what ties them to the engine: the
/// session handles, the edge overlay built from the analysis, and the analysis command last
/// submitted.
///
/// For the whole image the analysis session is the session itself; the engine commands and the
/// document model set both together when the session begins and clear both when it closes
/// (the handles belong to the engine; this object only names them). Owned by the document model;
/// GUI thread only.
class SegmentationStuff : public QObject
{
    Q_OBJECT

public:
    explicit SegmentationStuff(GmModel *model, QObject *parent = nullptr);
    ~SegmentationStuff() override;

    /// Requests an analysis with the current values: applies them, cancels the analysis still
    /// pending, submits a new NyCmdAnalyseImage (it copies the applied values) and announces it
    /// (imageAnalysisHasBegun before the submission, smegChanged after).
    void analyse();
    /// Rebuilds the edge overlay from the analysis session (empty without one) and marks the
    /// whole image dirty.
    void updateEdgeOverlay();
    /// The analysis session exists and has finished an analysis.
    bool hasAnalysis() const;
    /// Takes both handles out (returning them) and clears the edge overlay.
    void takeSessions(NySession **session, NySession **analysisSession);

    EDOs edos;
    SegmentList segments;
    NySession *session = nullptr;
    NySession *analysisSession = nullptr;
    /// The target has an analysis of its own: local strokes select in the analysis session and
    /// need a finished analysis. Set for the image whenever a source image is set.
    bool ownAnalysis = false;
    /// The analysis command last submitted; null once the queue destroyed it.
    QPointer<NyCmdAnalyseImage> runningAnalysis;

private:
    GmModel *model_;
};

Q_DECLARE_METATYPE(SegmentationStuff *)
