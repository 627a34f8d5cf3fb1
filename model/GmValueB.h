#pragma once

/// A named setting value with four states: current (what the panel shows and edits), applied
/// (what the last analysis request used), default and saved (the applied value remembered before
/// an analysis request, restored when it fails). GUI thread only.
class GmValueB
{
public:
    virtual ~GmValueB();

    /// current differs from applied.
    virtual bool isModified() const = 0;
    /// current differs from default.
    virtual bool isNotDefault() const = 0;
    /// applied := current.
    virtual void apply() = 0;
    /// saved := applied.
    virtual void rememberApplied() = 0;
    /// applied := saved.
    virtual void restoreApplied() = 0;
    /// current := applied.
    virtual void revert() = 0;
    /// current := default.
    virtual void restoreDefault() = 0;
    /// applied := `other`'s applied value; `other` is a value of the same type.
    virtual void copyAppliedFrom(const GmValueB *other) = 0;
};
