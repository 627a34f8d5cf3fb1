#pragma once

#include "engine/interface/NyEngine.h"

/// The segmentation engine's entry points as the document model uses them.
///
/// One virtual per entry point that an engine command or the source image calls, with the
/// engine's own arguments and results (see engine/interface/NyEngine.h for every status). The
/// process-wide instance forwards to the engine; tests install a fake in its place.
///
/// Threads: every call except scaleImage() runs on the command queue's worker thread, one call at
/// a time (NymaskThread runs one command at a time). scaleImage() runs on the GUI thread and
/// touches no library state. The undo and redo counts are also queried on the GUI thread, but
/// only between commands, never while a worker runs.
///
/// Progress: the calls that take a callback report through it; despeckleSelection() and
/// generateMask() take none. Implementations make those two report through the callback of the
/// calls before them (the engine keeps the last one given), so a command that hands
/// nymask::progressCallback to every call that takes one gets every report.
class EngineApi
{
public:
    virtual ~EngineApi() = default;

    /// The instance every command and source image calls: the installed one, else the adapter
    /// that forwards to the engine. GUI thread only for install().
    static EngineApi &instance();
    /// Makes `api` the instance (not owned; it must outlive its use); null restores the adapter.
    /// Call only while no command runs.
    static void install(EngineApi *api);

    // Library.
    virtual NyLibrary *init() = 0;
    virtual NyStatus finish(NyLibrary *library) = 0;

    // Status images, owned by the library until finish().
    virtual NyImage *newStatusImage(NyLibrary *library, NyImage pixels) = 0;
    virtual NyStatus deleteStatusImage(NyImage *image) = 0;

    // Sessions over an 8-bit working image that the caller keeps alive until endSession().
    virtual NySession *beginSession(NyLibrary *library, NyImage image) = 0;
    virtual NyStatus endSession(NySession *session) = 0;

    // Analysis.
    virtual NyStatus setAnalysisParameters(NySession *session, NyAnalysisParameters parameters) = 0;
    virtual NyStatus analyseImage(NySession *session, NyProgressCallback progress) = 0;

    // Status edits.
    virtual NyStatus select(NySession *session, int scope, NyImage *image, const NyMaskRect *mask,
                            int to, unsigned char from, float strength, NyProgressCallback progress)
        = 0;
    virtual NyStatus setStatus(NySession *session, NyImage *image, const NyMaskRect *source) = 0;
    virtual NyStatus despeckleSelection(NySession *session, NyImage *image, unsigned char size) = 0;
    virtual NyStatus autoFill(NySession *session, NyImage *image, const NyMaskRect *area, int mode,
                              float blendWidth)
        = 0;
    virtual NyStatus autoComplexAlt(NySession *session, NyImage *image, float blendWidth,
                                    NyProgressCallback progress)
        = 0;

    // Undo.
    virtual NyStatus beginUndoStep(NySession *session) = 0;
    virtual NyStatus undo(NySession *session) = 0;
    virtual NyStatus redo(NySession *session) = 0;
    virtual NyStatus numAvailableUndo(NySession *session, int *count) = 0;
    virtual NyStatus numAvailableRedo(NySession *session, int *count) = 0;
    virtual NyStatus clearUndoRedo(NySession *session) = 0;

    // Cut-out of `source` into `target` (the blend image) from the status image.
    virtual NyStatus generateMask(NySession *session, const NyMaskRect *rect, NyImage target,
                                  NyImage source, NyImage *image, const void *forcedEdges,
                                  int forcedEdgeCount, float autoBlendWidth, float blendValue,
                                  const void *patches, int patchCount)
        = 0;

    // Reduction of a full-resolution 8-bit image to the working image; any thread.
    virtual NyStatus scaleImage(NyImage target, NyImage source) = 0;
};
