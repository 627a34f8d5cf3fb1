/*
 * Holds the per-picture memory ceiling in one process-wide atomic that starts at floorBytes. Any
 * thread may read it with bytes(); set and followMachine write it, with acquire and release
 * ordering.
 */
#include "model/ImageMemoryCeiling.h"

#include "platform/PhysicalMemory.h"

#include <atomic>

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
    set(forPhysicalMemory(platform::PhysicalMemory::bytes()));
}

std::size_t ImageMemoryCeiling::forPhysicalMemory(std::size_t physicalBytes)
{
    // For example, 16 GiB gives 4 GiB, and 1 GiB gives 256 MiB, which is raised to the 512 MiB
    // floor.
    const std::size_t share = physicalBytes / physicalMemoryShare;
    return share < floorBytes ? floorBytes : share;
}
