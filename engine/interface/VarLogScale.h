#pragma once

#include "engine/interface/NumericConversion.h"
#include "engine/interface/VarScaled.h"

#include <cmath>
#include <type_traits>

namespace nymask {

/// A variable mapped logarithmically from [lowest, highest] onto [0, 1]: minimum and maximum hold
/// the natural logarithms of the range ends. Values are stored as float.
template<typename T, typename U> class VarLogScale : public VarScaled<T, U>
{
    static_assert(std::is_same_v<U, float>, "a logarithmic variable stores a float");

public:
    /// lowest and highest are the range ends themselves (both greater than 0).
    VarLogScale(double lowest, double highest)
        : VarScaled<T, U>(tessel::utility::narrowToFloat(std::log(lowest)),
                          tessel::utility::narrowToFloat(std::log(highest)))
    {
    }

    double normalised() const override
    {
        const double low = this->minimum_;
        return (std::log(static_cast<double>(this->value_)) - low) / (this->maximum_ - low);
    }

    void setNormalised(double x) override
    {
        const double low = this->minimum_;
        this->value_ = tessel::utility::narrowToFloat(std::exp(low + (this->maximum_ - low) * x));
    }
};

} // namespace nymask
