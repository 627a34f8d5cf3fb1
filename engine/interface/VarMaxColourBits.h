#pragma once

#include "engine/interface/VarScaled.h"

namespace nymask {

/// The feature pass's bit depth (#maxBits): an int whose effective value is
/// clamp(v - ec + 1, 0, 8) for the stored value v and the edge contrast ec of the same registry.
/// The effective value never exceeds 8 although the stored range reaches further.
/// Must be registered before `get` is called (std::logic_error otherwise).
class VarMaxColourBits : public VarScaled<int, int>
{
public:
    VarMaxColourBits(int minimum, int maximum);

    int get() const override;
};

} // namespace nymask
