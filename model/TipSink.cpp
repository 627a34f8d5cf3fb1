/*
 * Holds the installed tip sink; null while no window has installed itself.
 */
#include "model/TipSink.h"

namespace {

TipSink *installedSink = nullptr;

} // namespace

TipSink *TipSink::instance()
{
    return installedSink;
}

void TipSink::install(TipSink *sink)
{
    installedSink = sink;
}
