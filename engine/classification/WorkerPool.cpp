#include "engine/classification/WorkerPool.h"

#include "engine/interface/NyExCancel.h"
#include "platform/ProcessorCount.h"
#include "platform/ThreadStart.h"

#include <boost/thread/thread.hpp>

namespace classification {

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

    boost::thread_group threads;
    int started = 0;
    try {
        for (; started < threadCount_; ++started) {
            platform::ThreadStart::check();
            const int worker = started;
            threads.create_thread([&guardedLoop, worker] { guardedLoop(worker); });
        }
    } catch (...) {
        if (startFailure_ != StartFailure::CallerWorks) {
            // Workers already running must not outlive the arrays they write.
            failed_ = true;
            threads.join_all();
            throw;
        }
        // The caller takes the index of the first worker that did not start, so per-worker
        // scratch space is never shared.
        guardedLoop(started);
    }
    threads.join_all();

    if (cancelled_)
        throw NyExCancel();
    if (failed_)
        throw failureMessage;
}

} // namespace classification
