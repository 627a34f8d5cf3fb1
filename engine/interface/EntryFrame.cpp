/*
 * Checks library and session handles against the handle registry and their liveness before an
 * operation runs, and sets a library's failed flag after an unrecoverable error.
 */
#include "engine/interface/EntryFrame.h"

#include "engine/interface/HandleRegistry.h"
#include "engine/interface/NyLibrary.h"

namespace nymask {

NyStatus checkLibrary(NyLibrary *library)
{
    // The order matters: isLive is called only on a pointer the registry lists.
    if (!library || !HandleRegistry::instance().contains(library) || !library->isLive())
        return NyErrBadSignature;
    if (library->failed)
        return NyErrLibraryFailed;
    return NyOk;
}

NyStatus checkSession(NySession *handle, NyInSession *&session)
{
    session = NyInSession::fromHandle(handle);
    if (!session)
        return NyErrNullSession;
    NyLibrary *library = session->library;
    if (!library || !HandleRegistry::instance().contains(library) || !library->isLive())
        return NyErrBadSignature;
    if (library->failed)
        return NyErrLibraryFailed;
    return NyOk;
}

bool imageFitsSession(const NyInImage &image, const NyInSession &session)
{
    return image.library == session.library && image.width == session.width
        && image.height == session.height;
}

void markLibraryFailed(NyInSession *session)
{
    // Does nothing unless the session handle is registered and live; the flag is set only on a
    // registered, live library.
    if (!session || !HandleRegistry::instance().find(session->handle()) || !session->isLive())
        return;
    NyLibrary *library = session->library;
    if (library && HandleRegistry::instance().contains(library) && library->isLive())
        library->failed = true;
}

} // namespace nymask
