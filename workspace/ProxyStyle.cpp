/*
 * Hands base to QProxyStyle, which owns it and forwards to it.
 */
#include "workspace/ProxyStyle.h"

ProxyStyle::ProxyStyle(QStyle *base) : QProxyStyle(base) { }
