/*
 * Keeps one process-wide set of threads under one mutex: launch queues a task for a parked thread,
 * or starts a thread that runs the task and then parks in serve. The destructor sets closing and
 * joins every thread.
 */
#include "engine/classification/ThreadReserve.h"

#include <utility>

namespace classification {

ThreadReserve &ThreadReserve::instance()
{
    static ThreadReserve reserve;
    return reserve;
}

ThreadReserve::~ThreadReserve()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    for (boost::thread &thread : threads_)
        thread.join();
}

void ThreadReserve::launch(Task task)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Parked threads are weighed against queued tasks: with 2 parked and 1 pending, a new task
    // still finds a free thread; with 1 and 1 it does not.
    if (parked_ > pending_.size()) {
        pending_.push_back(std::move(task));
        wake_.notify_one();
        return;
    }
    // Room in the list first, so that a refused start leaves nothing behind.
    threads_.emplace_back();
    try {
        threads_.back() = boost::thread([this, first = std::move(task)] {
            first();
            serve();
        });
    } catch (...) {
        threads_.pop_back();
        throw;
    }
}

void ThreadReserve::serve()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++parked_;
        wake_.wait(lock, [this] { return closing_ || !pending_.empty(); });
        --parked_;
        // The queue is empty here only when closing, so queued tasks still run before the thread
        // ends.
        if (pending_.empty())
            return;
        Task task = std::move(pending_.front());
        pending_.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
}

} // namespace classification
