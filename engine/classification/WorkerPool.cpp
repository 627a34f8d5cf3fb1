#include "engine/classification/WorkerPool.h"

#include "engine/interface/NyExCancel.h"
#include "platform/ProcessorCount.h"
#include "platform/ThreadStart.h"

#include <boost/thread/thread.hpp>

#include <condition_variable>
#include <deque>
#include <list>
#include <utility>

namespace classification {

namespace {

/// The threads that pools run their workers on. Starting and joining a thread costs about as much
/// as a small analysis stage, and an analysis runs dozens of pooled steps, so threads are kept
/// parked between runs and a run only starts new ones when too few are parked. Pools on several
/// threads may launch at once. The threads end when the process does.
class ThreadReserve
{
public:
    using Task = std::function<void()>;

    static ThreadReserve &instance()
    {
        static ThreadReserve reserve;
        return reserve;
    }

    ~ThreadReserve()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        wake_.notify_all();
        for (boost::thread &thread : threads_)
            thread.join();
    }

    /// Runs `task` on a parked thread, or on a new one when none is free. Throws what starting a
    /// thread throws; the task has not run then.
    void launch(Task task)
    {
        std::lock_guard<std::mutex> lock(mutex_);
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

private:
    ThreadReserve() = default;

    /// Parks the thread until a task or the end comes.
    void serve()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++parked_;
            wake_.wait(lock, [this] { return closing_ || !pending_.empty(); });
            --parked_;
            if (pending_.empty())
                return;
            Task task = std::move(pending_.front());
            pending_.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> pending_;
    std::size_t parked_ = 0;
    bool closing_ = false;
    std::list<boost::thread> threads_; ///< a list, so that a new thread never moves the others
};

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
