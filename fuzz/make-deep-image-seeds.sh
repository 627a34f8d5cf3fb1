#!/usr/bin/env bash
# Rewrites the direct image readers' seed corpus (fuzz/corpus/deepimage) from the tests' PNG and
# TIFF writers. Files the fuzzer once crashed on (crash-*, timeout-*, ...) are left alone.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DGLIM_SANITIZE=ON -DGLIM_BUILD_FUZZ=ON -DGLIM_BUILD_TESTS=OFF -DGLIM_BUILD_BENCH=OFF
cmake --build "$build" --target deep_image_seed_maker -j4
mkdir -p fuzz/corpus/deepimage
QT_QPA_PLATFORM=offscreen "$build/fuzz/deep_image_seed_maker" fuzz/corpus/deepimage
ls fuzz/corpus/deepimage | wc -l
