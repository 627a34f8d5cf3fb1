/*
 * Implements every GmValueB state move as a plain assignment between four members of type T. The
 * two queries compare current with applied or with the default using !=, so T needs copy
 * assignment and inequality.
 */
#pragma once

#include "model/GmValueB.h"

/// A GmValueB over values of type T (the settings use int). All four states start equal.
template<typename T> class GmValue : public GmValueB
{
public:
    explicit GmValue(T initial = T())
        : current(initial), applied(initial), defaultValue(initial), saved(initial)
    {
    }

    bool isModified() const override { return current != applied; }
    bool isNotDefault() const override { return current != defaultValue; }
    void apply() override { applied = current; }
    void rememberApplied() override { saved = applied; }
    void restoreApplied() override { applied = saved; }
    void revert() override { current = applied; }
    void restoreDefault() override { current = defaultValue; }
    void copyAppliedFrom(const GmValueB *other) override
    {
        // The cast is unchecked: other must really be a GmValue<T>.
        applied = static_cast<const GmValue<T> *>(other)->applied;
    }

    T current;
    T applied;
    T defaultValue;
    T saved;
};
