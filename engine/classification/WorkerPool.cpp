#include "engine/classification/WorkerPool.h"

#include "engine/interface/NyExCancel.h"
#include "platform/ProcessorCount.h"

#include <boost/thread/thread.hpp>

namespace classification {

WorkerPool::WorkerPool(int threadCount)
    : threadCount_(threadCount > 0 ? threadCount : platform::ProcessorCount::get())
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
    try {
        for (int i = 0; i < threadCount_; ++i)
            threads.create_thread([&guardedLoop, i] { guardedLoop(i); });
    } catch (...) {
        // Workers already running must not outlive the arrays they write.
        failed_ = true;
        threads.join_all();
        throw;
    }
    threads.join_all();

    if (cancelled_)
        throw NyExCancel();
    if (failed_)
        throw failureMessage;
}

} // namespace classification
