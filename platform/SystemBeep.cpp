/*
 * Plays the warning sound through a replaceable function pointer, by default a bell character
 * written and flushed to standard error.
 */
#include "platform/SystemBeep.h"

#include <cstdio>

namespace platform {
namespace {

void terminalBell()
{
    std::fputc('\a', stderr);
    std::fflush(stderr);
}

SystemBeep::Sound activeSound = terminalBell;

} // namespace

void SystemBeep::messageBeep()
{
    activeSound();
}

void SystemBeep::setSound(Sound sound)
{
    activeSound = sound != nullptr ? sound : terminalBell;
}

} // namespace platform
