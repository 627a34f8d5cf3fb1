#include "compose/processors/AbortableThread.h"

namespace tessel {

namespace {

/// How long one poll of a nested thread waits before the abort flag is looked at again.
constexpr unsigned long kPollMilliseconds = 100;

} // namespace

AbortableThread::AbortableThread(QObject *parent) : QThread(parent) { }

AbortableThread::~AbortableThread() = default;

void AbortableThread::abort()
{
    aborted_.store(true);
}

bool AbortableThread::isAborted() const
{
    return aborted_.load();
}

void AbortableThread::clearAbort()
{
    aborted_.store(false);
}

void waitWithAbort(AbortableThread *waiting, AbortableThread *nested)
{
    if (nested == nullptr)
        return;
    if (nested->wait(kPollMilliseconds))
        return;
    for (;;) {
        if (waiting != nullptr && waiting->isAborted()) {
            nested->abort();
            nested->wait();
        }
        if (nested->wait(kPollMilliseconds))
            return;
    }
}

} // namespace tessel
