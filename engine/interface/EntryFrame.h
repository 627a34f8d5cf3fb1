#pragma once

// The frame that every entry point runs: handle checks, the progress sink, the operation, the
// mapping of exceptions to status codes with rollback, and the publication of the dirty
// rectangle. Nothing escapes: every exception, including non-standard throws, becomes a code.

#include "engine/interface/NyEngine.h"
#include "engine/interface/NyExCancel.h"
#include "engine/interface/NyInImage.h"
#include "engine/interface/NyInProgress.h"
#include "engine/interface/NyInSession.h"
#include "engine/interface/NyLibrary.h"
#include "engine/interface/ProgressScope.h"

#include <new>

namespace nymask {

/// 0, NyErrBadSignature for a null or dead library, NyErrLibraryFailed for a failed one.
NyStatus checkLibrary(NyLibrary *library);

/// 0 and the session; NyErrNullSession for a null or dead handle; NyErrBadSignature when its
/// library is not alive; NyErrLibraryFailed when the library is failed.
NyStatus checkSession(NySession *handle, NyInSession *&session);

/// The live status image behind a handle, or null.
inline NyInImage *checkImage(NyImage *handle)
{
    return NyInImage::fromHandle(handle);
}

/// A status image fits a session when it belongs to the session's library and has its size; the
/// operations index the session-sized selection arrays with the image's pixels.
bool imageFitsSession(const NyInImage &image, const NyInSession &session);

/// Sets the library's failed flag through the session, when the session and its library live.
void markLibraryFailed(NyInSession *session);

enum class ImageArgument { None, Required };
enum class CancelRule { Cancellable, NotCancellable };
/// What a cancel or a recoverable out-of-memory does before the code is returned.
enum class AbortRule {
    RollbackAndPublish, ///< undo the open group, then publish the dirty rectangle
    RollbackOnly,       ///< undo the open group; the dirty domain waits for the next publication
    PublishOnly         ///< publish the dirty rectangle; the operation undid its own changes
};
enum class MemoryRule {
    Recoverable, ///< NyErrOutOfMemory after the abort rule
    Fatal        ///< NyErrOutOfMemoryFatal, library failed
};

struct FrameRules
{
    CancelRule cancel = CancelRule::Cancellable;
    AbortRule abort = AbortRule::RollbackAndPublish;
    MemoryRule memory = MemoryRule::Recoverable;
};

/// Runs `op(NyInSession &, NyInImage *, tessel::utility::ProgressScope &) -> NyStatus` inside the
/// frame. `progress` (may be null) becomes the library's callback for later calls; a null one
/// means the callback last given. On success the dirty rectangle is published and op's code
/// returned.
template<class Op>
NyStatus runOperation(NySession *handle, NyImage *imageHandle, ImageArgument imageArgument,
                      NyProgressCallback progress, FrameRules rules, Op &&op)
{
    NyInImage *image = nullptr;
    if (imageArgument == ImageArgument::Required) {
        image = checkImage(imageHandle);
        if (!image)
            return NyErrBadImage;
    }
    NyInSession *session = nullptr;
    if (const NyStatus status = checkSession(handle, session))
        return status;
    if (image && !imageFitsSession(*image, *session))
        return NyErrBadImage;

    auto abort = [&](NyStatus code) {
        if (rules.abort != AbortRule::PublishOnly)
            session->rollback();
        if (rules.abort != AbortRule::RollbackOnly)
            session->publishDirtyRectangle();
        return code;
    };

    try {
        if (progress)
            session->library->progressCallback = progress;
        NyInProgress sink(session->library->progressCallback, 0,
                          rules.cancel == CancelRule::Cancellable ? NyInProgress::Cancel::Enabled
                                                                  : NyInProgress::Cancel::Disabled);
        try {
            tessel::utility::ProgressScope scope(&sink); // its first report may already cancel
            const NyStatus status = op(*session, image, scope);
            session->publishDirtyRectangle();
            return status;
        } catch (const NyExCancel &) {
            return abort(NyErrCancelled);
        } catch (const std::bad_alloc &) {
            if (rules.memory == MemoryRule::Fatal) {
                markLibraryFailed(session);
                return NyErrOutOfMemoryFatal;
            }
            return abort(NyErrOutOfMemory);
        }
    } catch (...) {
        markLibraryFailed(session);
        return NyErrException;
    }
}

/// Runs `op(NyInSession &) -> NyStatus` after the session check, without progress; any exception
/// fails the library and answers NyErrException.
template<class Op>
NyStatus runSimpleOperation(NySession *handle, Op &&op)
{
    NyInSession *session = nullptr;
    if (const NyStatus status = checkSession(handle, session))
        return status;
    try {
        return op(*session);
    } catch (...) {
        markLibraryFailed(session);
        return NyErrException;
    }
}

} // namespace nymask
