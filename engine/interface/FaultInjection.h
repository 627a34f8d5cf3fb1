#pragma once

namespace nymask {

/// A seam for tests to make the engine run out of memory at a chosen point.
///
/// Under Linux overcommit a failing allocation rarely throws std::bad_alloc, so the engine calls
/// noteAllocation() before each large allocation; once armed with failAllocationAfter(n), the
/// (n + 1)-th such call throws std::bad_alloc and disarms. Production code never arms it. Any thread
/// may call.
class FaultInjection
{
public:
    /// Arms the seam: n further allocations succeed, the next throws. A negative n disarms.
    static void failAllocationAfter(int n);
    /// Throws std::bad_alloc when the armed count is used up.
    static void noteAllocation();
};

} // namespace nymask
