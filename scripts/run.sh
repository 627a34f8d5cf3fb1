#!/usr/bin/env bash
# Installs the dependencies and builds everything in Release. Once the desktop program exists this
# starts it; until then it builds the libraries, tests and benchmarks and runs the engine harness
# on a photograph when that harness has been built.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLIM_BUILD_TESTS=ON -DGLIM_BUILD_BENCH=ON
cmake --build "$build" -j "$(nproc)"

# The application shell (build/release/app/glimit) exists, but it has no main window yet: started
# interactively it would open nothing. Until it has one, show the engine at work instead.
echo "run: the desktop program has no main window yet; built every library, test and benchmark in $build."
if [ -x "$build/bench/engine_harness" ] && [ -x scripts/harness-demo.sh ]; then
    exec bash scripts/harness-demo.sh "$build"
fi
