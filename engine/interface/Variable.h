#pragma once

#include "engine/interface/NumericConversion.h"
#include "engine/interface/VariableBaseT.h"

#include <type_traits>

namespace nymask {

/// A variable whose value is stored as U and returned by `get` as T. An int variable stored as
/// float is truncated toward zero (saturated to int's range, NaN giving 0).
///
/// minimum and maximum describe the range in the form the subclass's mapping uses (plain range
/// ends, or their natural logarithms for a logarithmic mapping).
template<typename T, typename U> class Variable : public VariableBaseT<T>
{
    static_assert(std::is_same_v<U, int> || std::is_same_v<U, float>,
                  "tuning variables store int or float");

public:
    Variable(U minimum, U maximum) : minimum_(minimum), maximum_(maximum) { }

    T get() const override
    {
        if constexpr (std::is_same_v<T, int> && std::is_same_v<U, float>)
            return tessel::utility::truncateToInt(value_);
        else
            return static_cast<T>(value_);
    }

    /// The stored value, not checked against the range.
    U value() const { return value_; }
    void setValue(U value) { value_ = value; }

    U minimum() const { return minimum_; }
    U maximum() const { return maximum_; }

protected:
    U value_ = U();
    U minimum_;
    U maximum_;
};

} // namespace nymask
