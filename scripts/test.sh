#!/usr/bin/env bash
# Installs the dependencies, then builds every test and runs them all with CTest twice: first with
# AddressSanitizer and UndefinedBehaviorSanitizer (build/sanitize), then in the Release
# configuration (build/release), whose optimised timing shows faults the sanitizers hide. Both
# configurations run even when the first fails; the exit status is non-zero when either failed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# suite BUILD_FOLDER CMAKE_OPTION...: configures, builds and runs the whole suite in one folder.
suite() {
    local build=$1
    shift
    cmake -S . -B "$build" -G Ninja "$@" -DGLIM_BUILD_TESTS=ON -DGLIM_BUILD_BENCH=OFF &&
        cmake --build "$build" -j "$jobs" &&
        ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
}

failed=()
for configuration in sanitize release; do
    start=$SECONDS
    if [ "$configuration" = sanitize ]; then
        options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIM_SANITIZE=ON)
    else
        options=(-DCMAKE_BUILD_TYPE=Release -DGLIM_SANITIZE=OFF)
    fi
    if suite "build/$configuration" "${options[@]}"; then
        echo "test: $configuration passed ($((SECONDS - start)) s)"
    else
        echo "test: $configuration FAILED ($((SECONDS - start)) s)" >&2
        failed+=("$configuration")
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "test: failed in ${failed[*]}" >&2
    exit 1
fi
echo "test: every test passed in both configurations"
