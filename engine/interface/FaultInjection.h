#pragma once

namespace nymask {

/// A seam for tests to make the engine fail at a chosen allocation.
///
/// Under Linux overcommit a failing allocation rarely throws std::bad_alloc, so the engine calls
/// noteAllocation() before each large allocation; once armed with failAllocationAfter(n), the
/// (n + 1)-th such call throws and disarms: std::bad_alloc, or for Fault::Unexpected an exception
/// of no standard type, as an unforeseen failure would. Production code never arms it. Any thread
/// may call.
class FaultInjection
{
public:
    enum class Fault { OutOfMemory, Unexpected };

    /// Arms the seam: n further allocations succeed, the next throws. A negative n disarms.
    static void failAllocationAfter(int n, Fault fault = Fault::OutOfMemory);
    /// Throws when the armed count is used up.
    static void noteAllocation();
};

} // namespace nymask
