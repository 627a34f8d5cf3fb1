#pragma once

namespace platform {

/// The operating system's id of a thread (a Linux thread id); 0 means none.
using OsThreadId = long;

/// The id of the calling thread. Any thread.
OsThreadId currentOsThreadId();

/// Lowers the calling thread's scheduling priority beneath that of the thread that created it
/// (nice value raised by a fixed step, at most to the lowest priority). Threads that the calling
/// thread starts afterwards inherit the lowered priority. Answers false when the system refused.
bool lowerCurrentThreadPriority();

/// Gives the thread `thread` of this process the priority of the calling thread again (its nice
/// value set to the caller's). Best effort: without the privilege to raise priorities the system
/// refuses and the answer is false; nothing else happens then.
bool raiseThreadPriority(OsThreadId thread);

/// Waits until the thread `thread` of this process no longer exists (it has ended and the system
/// has released it), at most `timeoutMs` milliseconds. True when it is gone (at once for 0).
bool waitForOsThreadExit(OsThreadId thread, int timeoutMs);

} // namespace platform
