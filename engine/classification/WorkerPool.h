#pragma once

#include "engine/interface/NyExCancel.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace classification {

/// The worker pool that every pooled analysis stage uses.
///
/// run() hands the work to one thread per worker (ProcessorCount by default) and waits for them
/// all before it returns or throws, so no worker outlives the arrays it writes. The threads come
/// from the ThreadReserve, which keeps them parked between runs; each worker still counts as a
/// start for platform::ThreadStart. Workers take work items from a dispenser that runs under the
/// pool's mutex; once the cancel or failure flag is set the dispenser hands out nothing more and
/// the other workers stop after their current item. Once all have finished, run() throws NyExCancel
/// when a worker saw one, else the C string failureMessage when a worker failed. Results never
/// depend on the number of workers as long as items write disjoint parts of the result.
///
/// A thread that cannot be started fails the run like a worker failure, unless the pool was made
/// with StartFailure::CallerWorks: then the calling thread takes the place of the first worker
/// that could not start and works with the others until the items run out, so the run still
/// completes with the same result.
///
/// The dispenser may report progress (it runs under the mutex, so reports never overlap) and may
/// throw NyExCancel. One run() at a time per pool; call it from one thread.
class WorkerPool
{
public:
    static constexpr const char *failureMessage = "Unhandled exception in worker thread.";

    /// What a run does when the operating system refuses to start a worker thread.
    enum class StartFailure {
        Fail, ///< the workers started are joined and the refusal is rethrown
        CallerWorks ///< the calling thread works in place of the workers not started
    };

    /// `threadCount` 0 or less means one thread per processor (platform::ProcessorCount).
    explicit WorkerPool(int threadCount = 0, StartFailure startFailure = StartFailure::Fail);

    int threadCount() const { return threadCount_; }

    /// Runs work(item) for every item that take(item) hands out (take returns false when there is
    /// nothing left). take runs under the pool's mutex; work runs unlocked.
    template<class Item, class Take, class Work> void run(Take take, Work work)
    {
        runPerWorker<Item>(take, [&work](Item &item, int) { work(item); });
    }

    /// As run(), with work(item, worker) also told which worker runs it (0 .. threadCount() - 1),
    /// so that items can use scratch space prepared per worker before the run.
    template<class Item, class Take, class Work> void runPerWorker(Take take, Work work)
    {
        runWorkers([this, &take, &work](int worker) {
            for (;;) {
                Item item;
                {
                    // A dispenser that throws raises its flag before the lock is released, so no
                    // other worker takes one more item.
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (cancelled_.load() || failed_.load())
                        return;
                    try {
                        if (!take(item))
                            return;
                    } catch (const NyExCancel &) {
                        cancelled_ = true;
                        return;
                    } catch (...) {
                        failed_ = true;
                        return;
                    }
                }
                work(item, worker);
            }
        });
    }

    /// True once a worker has seen a cancel or a failure in the running run(); long work items may
    /// poll it to stop early.
    bool stopping() const { return cancelled_.load() || failed_.load(); }

private:
    void runWorkers(const std::function<void(int)> &loop);

    int threadCount_;
    StartFailure startFailure_;
    std::mutex mutex_;
    std::atomic<bool> cancelled_ {false};
    std::atomic<bool> failed_ {false};
};

} // namespace classification
