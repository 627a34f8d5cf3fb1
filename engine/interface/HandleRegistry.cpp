/*
 * Keeps, behind one mutex, the set of live library pointers and two maps from public session and
 * image handles to their internal objects. Each call holds the lock for its whole body, so
 * additions, removals and lookups from different threads never interleave.
 */
#include "engine/interface/HandleRegistry.h"

namespace nymask {

namespace {

// Returns the mapped pointer for the key, or null when it is absent, so Map must map to a pointer
// type.
template<class Map>
typename Map::mapped_type findIn(const Map &map, typename Map::key_type key)
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

} // namespace

HandleRegistry &HandleRegistry::instance()
{
    // A function-local static is built on the first call, thread-safely since C++11, and shared by
    // every caller.
    static HandleRegistry registry;
    return registry;
}

void HandleRegistry::add(const NyLibrary *library)
{
    std::lock_guard<std::mutex> lock(mutex_);
    libraries_.insert(library);
}

void HandleRegistry::remove(const NyLibrary *library)
{
    std::lock_guard<std::mutex> lock(mutex_);
    libraries_.erase(library);
}

bool HandleRegistry::contains(const NyLibrary *library) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return libraries_.count(library) != 0;
}

void HandleRegistry::add(const NySession *handle, NyInSession *session)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A handle added twice keeps only the later object.
    sessions_[handle] = session;
}

void HandleRegistry::remove(const NySession *handle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sessions_.erase(handle);
}

NyInSession *HandleRegistry::find(const NySession *handle) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return findIn(sessions_, handle);
}

void HandleRegistry::add(const NyImage *handle, NyInImage *image)
{
    std::lock_guard<std::mutex> lock(mutex_);
    images_[handle] = image;
}

void HandleRegistry::remove(const NyImage *handle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    images_.erase(handle);
}

NyInImage *HandleRegistry::find(const NyImage *handle) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return findIn(images_, handle);
}

} // namespace nymask
