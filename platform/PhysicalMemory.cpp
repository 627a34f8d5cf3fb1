/*
 * Reports physical memory as page count times page size, unless a non-zero override has been
 * stored atomically.
 */
#include "platform/PhysicalMemory.h"

#include <unistd.h>

#include <atomic>
#include <limits>

namespace platform {

namespace {
std::atomic<std::size_t> forcedBytes {0};
}

std::size_t PhysicalMemory::bytes()
{
    const std::size_t forced = forcedBytes.load(std::memory_order_acquire);
    if (forced > 0)
        return forced;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    // sysconf answers -1 when it cannot tell; that case, and a zero, give 0.
    if (pages <= 0 || pageBytes <= 0)
        return 0;
    // Checks before multiplying, so a product too large is capped at the largest size_t instead of
    // wrapping.
    if (std::size_t(pages) > std::numeric_limits<std::size_t>::max() / std::size_t(pageBytes))
        return std::numeric_limits<std::size_t>::max();
    return std::size_t(pages) * std::size_t(pageBytes);
}

void PhysicalMemory::setOverride(std::size_t bytes)
{
    forcedBytes.store(bytes, std::memory_order_release);
}

} // namespace platform
