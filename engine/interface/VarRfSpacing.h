#pragma once

#include "engine/interface/VarLogScale.h"

namespace nymask {

/// The resolution spacing (#resolution): a logarithmic float whose effective value is derived
/// from the in-focus edge width w and the texture filter tf of the same registry:
/// max(2, ceil(w * v * 2^(0.5 * tf))) for the stored value v, a whole number returned as float.
/// Must be registered before `get` is called (std::logic_error otherwise).
class VarRfSpacing : public VarLogScale<float, float>
{
public:
    VarRfSpacing(double lowest, double highest);

    float get() const override;
};

} // namespace nymask
