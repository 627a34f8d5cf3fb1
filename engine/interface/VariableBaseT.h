#pragma once

#include "engine/interface/VariableBase.h"

#include <locale>
#include <ostream>
#include <sstream>
#include <type_traits>

namespace nymask {

/// A variable whose effective value and saved value are of type T (int or float).
template<typename T> class VariableBaseT : public VariableBase
{
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, float>,
                  "tuning variables are int or float");

public:
    std::string toString() const override
    {
        // The classic locale keeps the text free of digit grouping whatever the host set.
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << get();
        return out.str();
    }

    void snapshot() override { saved_ = get(); }
    bool changed() const override { return get() != saved_; }
    void print(std::ostream &out) const override { out << saved_ << ", " << get(); }

    /// The effective value.
    virtual T get() const = 0;
    /// The effective value at the last snapshot (T() before the first one).
    T saved() const { return saved_; }

private:
    T saved_ = T();
};

} // namespace nymask
