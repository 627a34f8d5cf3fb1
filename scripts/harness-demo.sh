#!/usr/bin/env bash
# Runs the engine harness on a photograph with an elliptical mark: keep inside, a grey blend ring,
# delete outside. Writes the marks and the cut-out to build/harness-demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
photo=${2:-../shared/testdata/kite-2560x1600.jpg}
out=build/harness-demo
mkdir -p "$out"
size=$(identify -format '%wx%h' "$photo")
w=${size%x*}
h=${size#*x}
convert -size "$size" xc:black +antialias \
    -fill 'rgb(128,128,128)' -draw "ellipse $((w / 2)),$((h / 2)) $((w * 3 / 10)),$((h * 4 / 10)) 0,360" \
    -fill white -draw "ellipse $((w / 2)),$((h / 2)) $((w * 24 / 100)),$((h * 34 / 100)) 0,360" \
    -type TrueColor "PNG24:$out/marks.png"
"$build/bench/engine_harness" "$photo" "$out/marks.png" "$out/cutout.png"
echo "harness-demo: cut-out written to $out/cutout.png"
