#pragma once

#include <iosfwd>
#include <string>

namespace nymask {

class Variables;

/// Root of the tuning variables: a stored value inside a range, its normalised form in [0, 1],
/// an effective value (`get`, declared by VariableBaseT) that may be derived from other variables
/// of the same registry, a text form, and a snapshot of the last effective value so that the
/// incremental analysis can tell what changed.
///
/// Variables are owned by one nymask::Variables registry and used only on the engine command
/// thread.
class VariableBase
{
public:
    VariableBase() = default;
    VariableBase(const VariableBase &) = delete;
    VariableBase &operator=(const VariableBase &) = delete;
    virtual ~VariableBase();

    /// The stored value mapped onto [0, 1]. Outside [0, 1] when the value lies outside the range;
    /// may be infinite or NaN for values a logarithmic mapping cannot take (0 or less).
    /// Kept in double precision so that setNormalised(normalised()) gives back the stored value.
    virtual double normalised() const = 0;
    /// Stores the value whose normalised form is x. x is not clamped to [0, 1].
    virtual void setNormalised(double x) = 0;
    /// The effective value as a default-format stream writes it (six significant digits).
    virtual std::string toString() const = 0;
    /// Saved value := effective value.
    virtual void snapshot() = 0;
    /// True when the effective value differs from the saved value.
    virtual bool changed() const = 0;
    /// Writes the saved value, ", " and the effective value.
    virtual void print(std::ostream &out) const = 0;

    /// The registry this variable belongs to, null until registered.
    Variables *owner() const { return owner_; }
    void setOwner(Variables *owner) { owner_ = owner; }

protected:
    /// The owner, for variables derived from other variables; throws std::logic_error when the
    /// variable was never registered.
    const Variables &registry() const;

private:
    Variables *owner_ = nullptr;
};

} // namespace nymask
