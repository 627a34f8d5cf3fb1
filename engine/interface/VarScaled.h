#pragma once

#include "engine/interface/NumericConversion.h"
#include "engine/interface/Variable.h"

#include <cmath>
#include <type_traits>

namespace nymask {

/// A variable mapped linearly from [minimum, maximum] onto [0, 1]. An int value set from a
/// normalised value is rounded to the nearest integer (halves up).
template<typename T, typename U> class VarScaled : public Variable<T, U>
{
public:
    VarScaled(U minimum, U maximum) : Variable<T, U>(minimum, maximum) { }

    double normalised() const override
    {
        const double low = this->minimum_;
        return (static_cast<double>(this->value_) - low) / (this->maximum_ - low);
    }

    void setNormalised(double x) override
    {
        const double low = this->minimum_;
        const double span = this->maximum_ - low;
        if constexpr (std::is_same_v<U, int>)
            this->value_ = tessel::utility::truncateToInt(low + std::floor(span * x + 0.5));
        else
            this->value_ = tessel::utility::narrowToFloat(low + span * x);
    }
};

} // namespace nymask
