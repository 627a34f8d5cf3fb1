#pragma once

#include <boost/thread/thread.hpp>

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>

namespace classification {

/// The threads that the analysis runs its work on: the workers of every WorkerPool run and every
/// BesideTask.
///
/// Starting and joining a thread costs about as much as a small analysis stage, and an analysis
/// runs dozens of pooled steps, so threads are kept parked between tasks and launch() starts a new
/// one only when too few are parked. Any thread may launch, several at once. The threads end when
/// the process does (the reserve's destructor wakes and joins them); a task must not still be
/// running then.
class ThreadReserve
{
public:
    using Task = std::function<void()>;

    /// The one reserve of the process.
    static ThreadReserve &instance();

    ~ThreadReserve();
    ThreadReserve(const ThreadReserve &) = delete;
    ThreadReserve &operator=(const ThreadReserve &) = delete;

    /// Runs `task` on a parked thread, or on a new one when none is free. Throws what starting a
    /// thread throws; the task has not run then and the reserve is as before. The task must not
    /// throw.
    void launch(Task task);

private:
    ThreadReserve() = default;

    /// Parks the calling reserve thread until a task or the end comes.
    void serve();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> pending_;
    std::size_t parked_ = 0;
    bool closing_ = false;
    std::list<boost::thread> threads_; ///< a list, so that a new thread never moves the others
};

} // namespace classification
