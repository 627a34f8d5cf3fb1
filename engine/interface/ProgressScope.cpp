/*
 * Maps a step's own progress 0..1 onto its share of the whole operation and passes the result to
 * an optional sink. subScope hands out consecutive child ranges: a parent [0.2, 0.6] at current 0
 * with subScope(0.5) gives a child [0.2, 0.4] and moves the parent to 0.5.
 */
#include "engine/interface/ProgressScope.h"

#include "engine/interface/XuUI.h"

namespace tessel::utility {

ProgressScope::ProgressScope(XuUI *sink)
    : sink_(sink)
    , lo_(0.0f)
    , hi_(1.0f)
{
    if (sink_)
        sink_->report(lo_);
}

ProgressScope::ProgressScope(XuUI *sink, float lo, float hi)
    : sink_(sink)
    , lo_(lo)
    , hi_(hi)
{
}

void ProgressScope::report(float t)
{
    current_ = t;
    if (sink_)
        sink_->report(at(t));
}

ProgressScope ProgressScope::subScope(float until)
{
    ProgressScope child(sink_, at(current_), at(until));
    current_ = until;
    return child;
}

} // namespace tessel::utility
