/*
 * Declares the adapter that fills every pure virtual of EngineApi with a direct call into the
 * engine; it has no fields, so the one static instance in EngineApi::instance() serves every
 * thread.
 */
#pragma once

#include "model/EngineApi.h"

/// The EngineApi that calls the segmentation engine itself, argument for argument.
///
/// Stateless; the process-wide default of EngineApi::instance(). Threads as EngineApi says.
class EngineAdapter : public EngineApi
{
public:
    NyLibrary *init() override;
    NyStatus finish(NyLibrary *library) override;
    NyImage *newStatusImage(NyLibrary *library, NyImage pixels) override;
    NyStatus deleteStatusImage(NyImage *image) override;
    NySession *beginSession(NyLibrary *library, NyImage image) override;
    NyStatus endSession(NySession *session) override;
    NyStatus setAnalysisParameters(NySession *session, NyAnalysisParameters parameters) override;
    NyStatus analyseImage(NySession *session, NyProgressCallback progress) override;
    // Each signature must match its EngineApi virtual exactly; override makes the compiler reject
    // any mismatch.
    NyStatus select(NySession *session, int scope, NyImage *image, const NyMaskRect *mask, int to,
                    unsigned char from, float strength, NyProgressCallback progress) override;
    NyStatus setStatus(NySession *session, NyImage *image, const NyMaskRect *source) override;
    NyStatus despeckleSelection(NySession *session, NyImage *image, unsigned char size) override;
    NyStatus autoFill(NySession *session, NyImage *image, const NyMaskRect *area, int mode,
                      float blendWidth) override;
    NyStatus autoComplexAlt(NySession *session, NyImage *image, float blendWidth,
                            NyProgressCallback progress) override;
    NyStatus beginUndoStep(NySession *session) override;
    NyStatus undo(NySession *session) override;
    NyStatus redo(NySession *session) override;
    NyStatus numAvailableUndo(NySession *session, int *count) override;
    NyStatus numAvailableRedo(NySession *session, int *count) override;
    NyStatus clearUndoRedo(NySession *session) override;
    // Parameter order follows the engine's NyGenerateMask, including the two pointer-and-count
    // pairs for forced edges and patches.
    NyStatus generateMask(NySession *session, const NyMaskRect *rect, NyImage target,
                          NyImage source, NyImage *image, const void *forcedEdges,
                          int forcedEdgeCount, float autoBlendWidth, float blendValue,
                          const void *patches, int patchCount) override;
    // Unlike the others it takes only two image descriptors by value and no session or library.
    NyStatus scaleImage(NyImage target, NyImage source) override;
};
