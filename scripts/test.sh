#!/usr/bin/env bash
# Installs the dependencies, builds every test with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs them all with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
build=build/sanitize
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIM_SANITIZE=ON \
      -DGLIM_BUILD_TESTS=ON -DGLIM_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
