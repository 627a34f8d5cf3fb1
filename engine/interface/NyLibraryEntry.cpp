// Library entry points.

#include "engine/interface/EntryFrame.h"
#include "engine/interface/NyLibrary.h"

// Any exception from construction, including registration with the handle registry, becomes a null
// return instead of crossing the C boundary.
extern "C" NyLibrary *NyInit(void)
{
    try {
        return new NyLibrary();
    } catch (...) {
        return nullptr;
    }
}

extern "C" NyStatus NyFinish(NyLibrary *library)
{
    // An invalid library handle returns its status before anything is deleted.
    if (const NyStatus status = nymask::checkLibrary(library))
        return status;
    try {
        delete library;
        return NyOk;
    } catch (...) {
        return NyErrException;
    }
}
