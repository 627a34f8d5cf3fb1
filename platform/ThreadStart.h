#pragma once

namespace platform {

/// The operating system's leave to start one more thread, asked by the worker pools just before
/// each start.
///
/// Any thread may call. In production every start is allowed (the thread library reports a real
/// refusal itself). Tests make the system refuse with refuseAfter(), so that what a pool does
/// without its threads can be checked.
class ThreadStart
{
public:
    /// Throws std::system_error (resource unavailable, try again), as a refused start does, when
    /// a refusal is due; the refusal is then used up.
    static void check();
    /// Lets `starts` further starts pass and refuses the next one; a negative count allows all.
    static void refuseAfter(int starts);
};

} // namespace platform
