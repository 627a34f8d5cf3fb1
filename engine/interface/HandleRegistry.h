#pragma once

#include <map>
#include <mutex>
#include <set>

struct NyLibrary;
struct NySession;
struct NyImage;
struct NyInSession;
struct NyInImage;

namespace nymask {

/// Process-wide record of the engine objects that are alive, keyed by their handles, so that a
/// handle is looked up before anything is dereferenced: a stale or random handle gets its status
/// code without the engine ever reading freed memory.
///
/// Objects enter in their constructors and leave in their destructors. Any thread may call.
class HandleRegistry
{
public:
    static HandleRegistry &instance();

    void add(const NyLibrary *library);
    void remove(const NyLibrary *library);
    bool contains(const NyLibrary *library) const;

    void add(const NySession *handle, NyInSession *session);
    void remove(const NySession *handle);
    /// The live session behind a handle, or null.
    NyInSession *find(const NySession *handle) const;

    void add(const NyImage *handle, NyInImage *image);
    void remove(const NyImage *handle);
    /// The live status image behind a handle, or null.
    NyInImage *find(const NyImage *handle) const;

private:
    HandleRegistry() = default;

    mutable std::mutex mutex_;
    std::set<const NyLibrary *> libraries_;
    std::map<const NySession *, NyInSession *> sessions_;
    std::map<const NyImage *, NyInImage *> images_;
};

} // namespace nymask
