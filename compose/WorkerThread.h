#pragma once

#include <QThread>

/// A thread whose run() is one member function of its owner: `Owner::calculate()`.
///
/// The owner starts, cancels (through its own flag) and waits for the thread; it must outlive
/// every run, so an owner waits for the thread in its destructor. start() and wait() are for the
/// owner's thread only.
template<class Owner> class WorkerThread : public QThread
{
public:
    explicit WorkerThread(Owner *owner) : owner_(owner) { }
    ~WorkerThread() override { wait(); }

protected:
    void run() override { owner_->calculate(); }

private:
    Owner *owner_;
};
