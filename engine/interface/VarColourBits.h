#pragma once

#include "engine/interface/VarScaled.h"

namespace nymask {

/// The colour-classification bit depth (#colourBits): an int whose effective value is
/// clamp(v - ec + 1, 0, 8) for the stored value v and the edge contrast ec of the same registry.
/// Must be registered before `get` is called (std::logic_error otherwise).
class VarColourBits : public VarScaled<int, int>
{
public:
    VarColourBits(int minimum, int maximum);

    int get() const override;
};

} // namespace nymask
