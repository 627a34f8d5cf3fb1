#include "engine/interface/NyInProgress.h"

#include "engine/interface/NyExCancel.h"

namespace {

constexpr double minimumSecondsBetweenCalls = 0.1;

// The host receives a byte percentage: clamp in floating point so that fractions outside 0..1
// never wrap or convert out of range.
unsigned char percentOf(float fraction)
{
    float percent = fraction * 100.0f;
    if (!(percent > 0.0f))
        return 0;
    if (percent > 100.0f)
        return 100;
    return static_cast<unsigned char>(percent);
}

} // namespace

NyInProgress::NyInProgress(NyProgressCallback callback, int user, Cancel cancel)
    : callback_(callback)
    , user_(user)
    , cancellable_(cancel == Cancel::Enabled)
    , lastCall_(platform::PerformanceClock::now())
{
}

NyInProgress::~NyInProgress()
{
    cancellable_ = false;
    if (reportAtEnd_ && current_ < 1.0f && !cancelled_) {
        try {
            report(1.0f);
        } catch (...) {
            // A destructor runs while unwinding too; the host's failure cannot travel from here.
        }
    }
}

void NyInProgress::report(float fraction, const std::string &)
{
    current_ = fraction;
    if (!callback_)
        return;

    const platform::PerformanceClock::Ticks now = platform::PerformanceClock::now();
    if (platform::PerformanceClock::seconds(lastCall_, now) <= minimumSecondsBetweenCalls
        && fraction != 1.0f)
        return;

    const int answer = callback_(percentOf(fraction), user_);
    lastCall_ = now;
    if (answer == 2 && cancellable_ && !cancelled_) {
        cancellable_ = false;
        cancelled_ = true;
        throw NyExCancel();
    }
}

void NyInProgress::reset(Cancel cancel)
{
    current_ = 0.0f;
    cancellable_ = cancel == Cancel::Enabled;
    cancelled_ = false;
    lastCall_ = platform::PerformanceClock::now();
}
