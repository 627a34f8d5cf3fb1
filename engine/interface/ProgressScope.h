#pragma once

namespace tessel::utility {

class XuUI;

/// Maps one step's own progress 0..1 onto its share [lo, hi] of the whole operation.
///
/// A scope with a null sink only computes. Copies are cheap; a scope is used by one thread at a
/// time. Reports may throw NyExCancel (from the sink).
class ProgressScope
{
public:
    /// The whole operation: lo 0, hi 1. Reports 0 to the sink at once (normally throttled away).
    explicit ProgressScope(XuUI *sink = nullptr);
    /// A share [lo, hi] of the operation, without an initial report.
    ProgressScope(XuUI *sink, float lo, float hi);

    /// current = t; the sink receives (1 - t) * lo + t * hi.
    void report(float t);
    /// A child over the parent's range from its present position up to `until`; the parent's
    /// current becomes `until` at once.
    ProgressScope subScope(float until);
    /// The fraction of the whole operation at the scope's own position t.
    float at(float t) const { return (1.0f - t) * lo_ + t * hi_; }

    XuUI *sink() const { return sink_; }
    float lo() const { return lo_; }
    float hi() const { return hi_; }
    float current() const { return current_; }

private:
    XuUI *sink_;
    float lo_;
    float hi_;
    float current_ = 0.0f;
};

} // namespace tessel::utility
