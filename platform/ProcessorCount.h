#pragma once

namespace platform {

/// The number of processors, which sizes the engine's worker pools.
///
/// Any thread may call. The operating system's answer of 0 (unknown) is read as 1. Tests force a
/// count with setOverride() so that results can be compared between 1 and N worker threads.
class ProcessorCount
{
public:
    /// The override when one is set, else the operating system's count; always at least 1.
    static int get();
    /// Forces get() to answer `count`; 0 (or less) removes the override.
    static void setOverride(int count);
};

} // namespace platform
