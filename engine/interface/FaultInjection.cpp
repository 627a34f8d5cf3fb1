/*
 * Holds a process-wide countdown and the fault to raise. failAllocationAfter arms both, and each
 * noteAllocation spends one count, throwing on the call that finds zero and disarming in that same
 * exchange.
 */
#include "engine/interface/FaultInjection.h"

#include <atomic>
#include <new>

namespace nymask {

namespace {
// -1: disarmed; otherwise the number of allocations still allowed.
std::atomic<int> allowedAllocations{-1};
std::atomic<FaultInjection::Fault> armedFault{FaultInjection::Fault::OutOfMemory};

struct UnexpectedFault
{
};
} // namespace

void FaultInjection::failAllocationAfter(int n, Fault fault)
{
    armedFault.store(fault);
    allowedAllocations.store(n < 0 ? -1 : n);
}

void FaultInjection::noteAllocation()
{
    int allowed = allowedAllocations.load();
    while (allowed >= 0) {
        // Armed with n = 2, calls see 2, 1 and 0; the third throws and stores -1.
        const int next = allowed == 0 ? -1 : allowed - 1;
        if (allowedAllocations.compare_exchange_weak(allowed, next)) {
            if (allowed == 0 && armedFault.load() == Fault::Unexpected)
                throw UnexpectedFault();
            if (allowed == 0)
                throw std::bad_alloc();
            return;
        }
    }
}

} // namespace nymask
