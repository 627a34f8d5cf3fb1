#pragma once

#include "engine/interface/VarScaled.h"

#include <map>
#include <string>

namespace nymask {

/// An int choice whose values may carry a meaning: its text is the value, followed by "=" and
/// the meaning when the value has one (for example "1=medium").
class MeaningMap : public VarScaled<int, int>
{
public:
    MeaningMap(int minimum, int maximum, std::map<int, std::string> meanings);

    std::string toString() const override;

    /// The meaning of a value, or null when it has none.
    const std::string *meaning(int value) const;

private:
    std::map<int, std::string> meanings_;
};

} // namespace nymask
