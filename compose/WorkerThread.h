#pragma once

#include <QThread>

#include <atomic>

/// A thread whose run() is one member function of its owner: `Owner::calculate()`.
///
/// The owner starts, cancels (through its own flag) and joins the thread; it must outlive every
/// run, so an owner joins the thread in its destructor. start() and join() are for the owner's
/// thread only.
template<class Owner> class WorkerThread : public QThread
{
public:
    explicit WorkerThread(Owner *owner) : owner_(owner) { }
    ~WorkerThread() override { join(); }

    /// Waits for the run to end. Everything the run wrote is visible afterwards: besides the
    /// thread's own join, the run ends with a release store that this acquires, a hand-over
    /// that thread checkers see even where the toolkit's wait is hidden from them.
    void join()
    {
        wait();
        (void)runDone_.load(std::memory_order_acquire);
    }

protected:
    void run() override
    {
        owner_->calculate();
        runDone_.store(true, std::memory_order_release);
    }

private:
    Owner *owner_;
    std::atomic<bool> runDone_ {false};
};
