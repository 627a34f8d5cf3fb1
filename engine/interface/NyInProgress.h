#pragma once

#include "engine/interface/NyEngine.h"
#include "engine/interface/XuUI.h"
#include "platform/PerformanceClock.h"

/// The progress sink of one entry-point call: throttles the host's callback to one call per 0.1 s
/// (plus every exact 1.0) and turns the answer 2 into NyExCancel once, when cancellable.
///
/// Destruction sends a closing 100 % report unless the operation reached 1.0 or was cancelled.
/// A sink holds no lock: its reports come from one thread at a time (the caller's, or one worker
/// under its stage's mutex).
class NyInProgress : public tessel::utility::XuUI
{
public:
    enum class Cancel { Disabled, Enabled };

    NyInProgress(NyProgressCallback callback, int user, Cancel cancel);
    ~NyInProgress() override;
    NyInProgress(const NyInProgress &) = delete;
    NyInProgress &operator=(const NyInProgress &) = delete;

    /// May throw NyExCancel; exceptions from the callback pass through unchanged.
    void report(float fraction, const std::string &text = std::string()) override;

    /// Back to the state of a new sink (current 0, not cancelled, times now) with the given
    /// cancellability; used by a session's own sink after construction.
    void reset(Cancel cancel);
    void setCancellable(Cancel cancel) { cancellable_ = cancel == Cancel::Enabled; }
    /// A sink whose report-at-end flag is cleared sends no closing report.
    void clearReportAtEnd() { reportAtEnd_ = false; }

    float current() const { return current_; }
    bool cancelled() const { return cancelled_; }

private:
    NyProgressCallback callback_;
    int user_;
    float current_ = 0.0f;
    bool cancellable_;
    bool cancelled_ = false;
    platform::PerformanceClock::Ticks lastCall_;
    bool reportAtEnd_ = true;
};
