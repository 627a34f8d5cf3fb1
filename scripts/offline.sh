#!/usr/bin/env bash
# Runs a command without any network: in a network namespace of its own (only its own loopback
# exists), as root directly or else in a user namespace. Fails, running nothing, when neither is
# possible, so that a program started through it can never reach another machine.
set -euo pipefail

if unshare -n true 2>/dev/null; then
    exec unshare -n "$@"
fi
if unshare -rn true 2>/dev/null; then
    exec unshare -rn "$@"
fi
echo "offline: cannot make a network namespace here (unshare -n); not starting $1" >&2
exit 3
