/*
 * Runs one function on a ThreadReserve thread from construction; when the start check or the
 * launch throws, join() runs it on the caller instead. The thread stores any exception in
 * failure_, then sets finished_ under mutex_ and notifies done_. join() or the destructor waits on
 * that flag, and join() then rethrows what was stored.
 */
#include "engine/classification/BesideTask.h"

#include "engine/classification/ThreadReserve.h"
#include "platform/ThreadStart.h"

#include <utility>

namespace classification {

BesideTask::BesideTask(std::function<void()> work) : work_(std::move(work))
{
    try {
        platform::ThreadStart::check();
        // The lambda holds `this`, so the destructor must wait for a launched thread before
        // members go away.
        ThreadReserve::instance().launch([this] {
            runCapturing();
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
            done_.notify_all();
        });
        launched_ = true;
    } catch (...) {
        // No thread: join() does the work on the calling thread.
    }
}

BesideTask::~BesideTask()
{
    if (launched_)
        wait();
}

void BesideTask::join()
{
    if (launched_) {
        wait();
        // Cleared so the destructor skips waiting after a join.
        launched_ = false;
    } else {
        runCapturing();
    }
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}

void BesideTask::runCapturing()
{
    try {
        work_();
    } catch (...) {
        failure_ = std::current_exception();
    }
}

void BesideTask::wait()
{
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return finished_; });
}

} // namespace classification
