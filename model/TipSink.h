#pragma once

#include <QString>

/// Where the model puts messages for the help-tip window: the window implements it and installs
/// itself while it exists; without one the messages are dropped. GUI thread only.
class TipSink
{
public:
    virtual ~TipSink() = default;

    /// The installed sink, or null.
    static TipSink *instance();
    /// Makes `sink` the instance (not owned); null removes it.
    static void install(TipSink *sink);

    /// Shows an HTML message as a tip (as when the mouse rests on an item).
    virtual void showTip(const QString &html) = 0;
    /// Replaces the window's text.
    virtual void setText(const QString &text) = 0;
};
