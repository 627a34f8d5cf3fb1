#pragma once

#include "engine/interface/VarLogScale.h"

namespace nymask {

/// The texture-smoothing disk size (#texture): a logarithmic float whose effective value is an
/// int derived from the in-focus edge width w and the texture filter tf of the same registry:
/// 0 ("Off") when the stored value v is below 1, otherwise max(1, ceil(w * v * 2^(tf - 0.5)) - 1).
/// Must be registered before `get` is called (std::logic_error otherwise).
class VarSmoothing : public VarLogScale<int, float>
{
public:
    VarSmoothing(double lowest, double highest);

    int get() const override;
    /// "Off" when the effective value is 0, otherwise the effective value + 1.
    std::string toString() const override;
};

} // namespace nymask
