#pragma once

#include "engine/interface/NyEngine.h"
#include "engine/interface/NySigned.h"

#include <set>

struct NyInSession;
struct NyInImage;

/// One engine instance (NyInit). Owns every session and status image made through it until
/// NyFinish. Once failed, it stays failed: every session call answers NyErrLibraryFailed and the
/// library is never released.
///
/// Entry points run one at a time per library (the host serialises them).
struct NyLibrary : NySigned
{
    NyLibrary();
    ~NyLibrary();
    NyLibrary(const NyLibrary &) = delete;
    NyLibrary &operator=(const NyLibrary &) = delete;

    /// Destroys every session, then every status image, still in the sets.
    void releaseAll();

    std::set<NyInSession *> sessions;
    std::set<NyInImage *> images;
    bool failed = false;
    /// The host's progress callback: the last one given to an entry point that takes one. Entry
    /// points without a callback argument report through it.
    NyProgressCallback progressCallback = nullptr;
};
