/*
 * Implements each EngineApi entry point by calling the engine function of the same name with the
 * same arguments in the same order and returning its result unchanged; nothing is checked, stored
 * or translated, so engine statuses and null results reach callers as they are.
 */
#include "model/EngineAdapter.h"

// Returns the engine's library handle as given, null included; the adapter does not keep it.
NyLibrary *EngineAdapter::init()
{
    return NyInit();
}

NyStatus EngineAdapter::finish(NyLibrary *library)
{
    return NyFinish(library);
}

// pixels is passed by value as the engine takes it; the returned status image belongs to the
// library until finish(), as EngineApi states.
NyImage *EngineAdapter::newStatusImage(NyLibrary *library, NyImage pixels)
{
    return NyNewStatusImage(library, pixels);
}

NyStatus EngineAdapter::deleteStatusImage(NyImage *image)
{
    return NyDeleteStatusImage(image);
}

NySession *EngineAdapter::beginSession(NyLibrary *library, NyImage image)
{
    return NyBeginSession(library, image);
}

NyStatus EngineAdapter::endSession(NySession *session)
{
    return NyEndSession(session);
}

NyStatus EngineAdapter::setAnalysisParameters(NySession *session, NyAnalysisParameters parameters)
{
    return NySetAnalysisParameters(session, parameters);
}

NyStatus EngineAdapter::analyseImage(NySession *session, NyProgressCallback progress)
{
    return NyAnalyseImage(session, progress);
}

// The arguments go to NySelect positionally in the same order, so a change to either signature
// must be made in both places.
NyStatus EngineAdapter::select(NySession *session, int scope, NyImage *image,
                               const NyMaskRect *mask, int to, unsigned char from, float strength,
                               NyProgressCallback progress)
{
    return NySelect(session, scope, image, mask, to, from, strength, progress);
}

NyStatus EngineAdapter::setStatus(NySession *session, NyImage *image, const NyMaskRect *source)
{
    return NySetStatus(session, image, source);
}

NyStatus EngineAdapter::despeckleSelection(NySession *session, NyImage *image, unsigned char size)
{
    return NyDespeckleSelection(session, image, size);
}

NyStatus EngineAdapter::autoFill(NySession *session, NyImage *image, const NyMaskRect *area,
                                 int mode, float blendWidth)
{
    return NyAutoFill(session, image, area, mode, blendWidth);
}

NyStatus EngineAdapter::autoComplexAlt(NySession *session, NyImage *image, float blendWidth,
                                       NyProgressCallback progress)
{
    return NyAutoComplexAlt(session, image, blendWidth, progress);
}

NyStatus EngineAdapter::beginUndoStep(NySession *session)
{
    return NyBeginUndoStep(session);
}

NyStatus EngineAdapter::undo(NySession *session)
{
    return NyUndo(session);
}

NyStatus EngineAdapter::redo(NySession *session)
{
    return NyRedo(session);
}

NyStatus EngineAdapter::numAvailableUndo(NySession *session, int *count)
{
    return NyNumAvailableUndo(session, count);
}

NyStatus EngineAdapter::numAvailableRedo(NySession *session, int *count)
{
    return NyNumAvailableRedo(session, count);
}

NyStatus EngineAdapter::clearUndoRedo(NySession *session)
{
    return NyClearUndoRedo(session);
}

// forcedEdges and patches are untyped pointers handed through with their counts; the adapter never
// reads them.
NyStatus EngineAdapter::generateMask(NySession *session, const NyMaskRect *rect, NyImage target,
                                     NyImage source, NyImage *image, const void *forcedEdges,
                                     int forcedEdgeCount, float autoBlendWidth, float blendValue,
                                     const void *patches, int patchCount)
{
    return NyGenerateMask(session, rect, target, source, image, forcedEdges, forcedEdgeCount,
                          autoBlendWidth, blendValue, patches, patchCount);
}

// The only call here with neither a library nor a session argument; EngineApi allows it on the GUI
// thread.
NyStatus EngineAdapter::scaleImage(NyImage target, NyImage source)
{
    return NyScaleImage(target, source);
}
