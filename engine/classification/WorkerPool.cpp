#include "engine/classification/WorkerPool.h"

#include "engine/classification/ThreadReserve.h"
#include "engine/interface/NyExCancel.h"
#include "platform/ProcessorCount.h"
#include "platform/ThreadStart.h"

#include <condition_variable>

namespace classification {

namespace {

/// Counts the workers of one run down to zero, and lets the calling thread wait for that.
class WorkersLeft
{
public:
    void add()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++count_;
    }
    void done()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (--count_ == 0)
            zero_.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        zero_.wait(lock, [this] { return count_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable zero_;
    int count_ = 0;
};

} // namespace

WorkerPool::WorkerPool(int threadCount, StartFailure startFailure)
    : threadCount_(threadCount > 0 ? threadCount : platform::ProcessorCount::get()),
      startFailure_(startFailure)
{
}

void WorkerPool::runWorkers(const std::function<void(int)> &loop)
{
    cancelled_ = false;
    failed_ = false;

    auto guardedLoop = [this, &loop](int worker) {
        try {
            loop(worker);
        } catch (const NyExCancel &) {
            cancelled_ = true;
        } catch (...) {
            failed_ = true;
        }
    };

    WorkersLeft left;
    int started = 0;
    try {
        for (; started < threadCount_; ++started) {
            platform::ThreadStart::check();
            const int worker = started;
            left.add();
            try {
                ThreadReserve::instance().launch([&guardedLoop, &left, worker] {
                    guardedLoop(worker);
                    left.done();
                });
            } catch (...) {
                left.done();
                throw;
            }
        }
    } catch (...) {
        if (startFailure_ != StartFailure::CallerWorks) {
            // Workers already running must not outlive the arrays they write.
            failed_ = true;
            left.wait();
            throw;
        }
        // The caller takes the index of the first worker that did not start, so per-worker
        // scratch space is never shared.
        guardedLoop(started);
    }
    left.wait();

    if (cancelled_)
        throw NyExCancel();
    if (failed_)
        throw failureMessage;
}

} // namespace classification
