/*
 * Keeps the installed shell services pointer; install replaces it, instance reads it.
 */
#include "model/ShellServices.h"

namespace {

ShellServices *installedServices = nullptr;

} // namespace

ShellServices *ShellServices::instance()
{
    return installedServices;
}

void ShellServices::install(ShellServices *services)
{
    installedServices = services;
}
