#pragma once

#include <string>

namespace tessel::utility {

/// Abstract progress sink: receives the fraction of the whole operation that is done.
class XuUI
{
public:
    virtual ~XuUI() = default;
    /// `fraction` in 0..1 of the whole operation; `text` is informative only. May throw NyExCancel.
    virtual void report(float fraction, const std::string &text = std::string()) = 0;
};

} // namespace tessel::utility
