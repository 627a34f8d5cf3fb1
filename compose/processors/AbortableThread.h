#pragma once

#include <QThread>

#include <atomic>

namespace tessel {

/// A worker thread that can be told to stop early.
///
/// abort() may be called from any thread; the running run() stops at its next check of the flag
/// (each subclass says where it checks). The flag is one-way: nothing in this class clears it, so
/// a thread that is used once stays aborted. Only a subclass that is started again clears it at
/// the start of its run().
class AbortableThread : public QThread
{
public:
    explicit AbortableThread(QObject *parent = nullptr);
    ~AbortableThread() override;

    /// Sets the abort flag. Any thread may call it; it does not wait for the run to end.
    virtual void abort();

protected:
    void run() override = 0;

    /// True once abort() has been called (and not cleared since). Any thread.
    bool isAborted() const;

    /// Clears the abort flag; for subclasses whose run() may be started again.
    void clearAbort();

private:
    friend void waitWithAbort(AbortableThread *waiting, AbortableThread *nested);

    std::atomic<bool> aborted_ {false};
};

/// Waits, from inside `waiting`'s run(), until `nested` (a thread that `waiting` started) has
/// finished. It polls every 100 ms; once `waiting` is aborted it aborts `nested` too and waits for
/// it without a time limit, so an abort reaches a nested thread within about 100 ms. On return
/// `nested` has always finished. A null `nested` returns at once; a null `waiting` just waits.
void waitWithAbort(AbortableThread *waiting, AbortableThread *nested);

} // namespace tessel
