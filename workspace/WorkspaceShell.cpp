/*
 * Records the most recently constructed shell in a file-local pointer, cleared only when that same
 * shell is destroyed.
 */
#include "workspace/WorkspaceShell.h"

namespace {
WorkspaceShell *registeredShell = nullptr;
}

WorkspaceShell *WorkspaceShell::instance()
{
    return registeredShell;
}

WorkspaceShell::WorkspaceShell()
{
    registeredShell = this;
}

WorkspaceShell::~WorkspaceShell()
{
    if (registeredShell == this)
        registeredShell = nullptr;
}
