#pragma once

#include <QProxyStyle>

/// A style that wraps another and passes every request it does not change on to it.
///
/// Built over QProxyStyle, which takes ownership of the wrapped style (it is destroyed with the
/// wrapper) and lets the wrapped style call back into the wrapper's overrides for the metrics and
/// rectangles it asks itself for. GUI thread only.
class ProxyStyle : public QProxyStyle
{
    Q_OBJECT

public:
    /// Wraps `base`, which must have no parent; the wrapper owns it from now on. The wrapper
    /// itself has no parent.
    explicit ProxyStyle(QStyle *base);
};
