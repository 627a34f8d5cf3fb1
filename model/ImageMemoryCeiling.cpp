#include "model/ImageMemoryCeiling.h"

#include <unistd.h>

#include <atomic>
#include <limits>

namespace {

std::atomic<std::size_t> ceilingBytes {ImageMemoryCeiling::floorBytes};

} // namespace

std::size_t ImageMemoryCeiling::bytes()
{
    return ceilingBytes.load(std::memory_order_acquire);
}

void ImageMemoryCeiling::set(std::size_t bytes)
{
    ceilingBytes.store(bytes == 0 ? floorBytes : bytes, std::memory_order_release);
}

void ImageMemoryCeiling::followMachine()
{
    set(forPhysicalMemory(physicalMemory()));
}

std::size_t ImageMemoryCeiling::forPhysicalMemory(std::size_t physicalBytes)
{
    const std::size_t share = physicalBytes / physicalMemoryShare;
    return share < floorBytes ? floorBytes : share;
}

std::size_t ImageMemoryCeiling::physicalMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageBytes <= 0)
        return 0;
    if (std::size_t(pages) > std::numeric_limits<std::size_t>::max() / std::size_t(pageBytes))
        return std::numeric_limits<std::size_t>::max();
    return std::size_t(pages) * std::size_t(pageBytes);
}
