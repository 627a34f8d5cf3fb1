#!/usr/bin/env bash
# Installs the dependencies, builds the program in Release and starts it on a photograph:
#
#   scripts/run.sh [PHOTO]      (default ../shared/testdata/kite-2560x1600.jpg)
#
# With a display the program simply starts. Without one (no DISPLAY) it starts under Xvfb without
# network, a screenshot of its window is saved once the photo is shown, the screenshot's path is
# printed and the program is ended. The engine harness demo has a script of its own
# (scripts/harness-demo.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

photo=${1:-../shared/testdata/kite-2560x1600.jpg}
if [ ! -f "$photo" ]; then
    echo "run: no such photo: $photo" >&2
    exit 2
fi
photo=$(realpath "$photo")

bash scripts/setup.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLIM_BUILD_TESTS=OFF \
    -DGLIM_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target glimit
program=$(realpath "$build/app/glimit")

if [ -n "${DISPLAY:-}" ]; then
    exec "$program" "$photo"
fi

shots=build/screenshots
mkdir -p "$shots"
shot=$(realpath "$shots")/run-$(date +%Y%m%d-%H%M%S).png
bash scripts/offline.sh xvfb-run -a -s "-screen 0 1600x1000x24" \
    bash scripts/screenshot-run.sh "$program" "$photo" "$shot"
echo "run: screenshot of the program on $(basename "$photo"): $shot"
