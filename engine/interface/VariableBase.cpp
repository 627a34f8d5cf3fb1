/*
 * Holds the owner lookup that derived variables use to reach their registry.
 */
#include "engine/interface/VariableBase.h"

#include <stdexcept>

namespace nymask {

VariableBase::~VariableBase() = default;

const Variables &VariableBase::registry() const
{
    if (!owner_)
        throw std::logic_error("tuning variable used before registration");
    return *owner_;
}

} // namespace nymask
