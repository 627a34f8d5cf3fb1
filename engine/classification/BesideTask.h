#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

namespace classification {

/// Work that runs on a thread of the ThreadReserve beside the calling thread, from construction
/// until join(), so that a sequential step can overlap other work.
///
/// The work must report no progress to the host (whose callback is called from one thread at a
/// time); a scope over a sink of its own lets it stop early. When no thread can be had (the start
/// is refused, see platform::ThreadStart), join() runs the work on the calling thread instead, so
/// the result is the same. Construct, join and destroy on one thread.
class BesideTask
{
public:
    explicit BesideTask(std::function<void()> work);
    /// Waits for the work if it was launched and not joined; never throws.
    ~BesideTask();
    BesideTask(const BesideTask &) = delete;
    BesideTask &operator=(const BesideTask &) = delete;

    /// Waits for the work (or runs it, when it was never launched) and rethrows what it threw.
    void join();

private:
    void runCapturing();
    void wait();

    std::function<void()> work_;
    std::exception_ptr failure_;
    bool launched_ = false;
    bool finished_ = false; ///< guarded by mutex_
    std::mutex mutex_;
    std::condition_variable done_;
};

} // namespace classification
