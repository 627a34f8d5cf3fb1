#pragma once

#include <cstddef>

namespace platform {

/// The size of the machine's physical memory, which bounds how much one loaded picture may take.
///
/// Any thread may call. The operating system's answer is read each time; a size it cannot tell is
/// 0. Tests force a size with setOverride() so that what follows from it does not depend on the
/// machine that runs them.
class PhysicalMemory
{
public:
    /// The override when one is set, else the operating system's size in bytes; 0 when it does not
    /// tell, the largest std::size_t when the size does not fit.
    static std::size_t bytes();
    /// Forces bytes() to answer `bytes`; 0 removes the override.
    static void setOverride(std::size_t bytes);
};

} // namespace platform
