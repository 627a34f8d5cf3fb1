#!/usr/bin/env bash
# Rewrites the EXIF fuzzer's seed corpus (fuzz/corpus/exif) from the tests' JPEG and EXIF
# builders. Files the fuzzer once crashed on (crash-*, timeout-*, ...) are left alone.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DGLIM_SANITIZE=ON -DGLIM_BUILD_FUZZ=ON -DGLIM_BUILD_TESTS=OFF -DGLIM_BUILD_BENCH=OFF
cmake --build "$build" --target exif_seed_maker -j4
mkdir -p fuzz/corpus/exif
"$build/fuzz/exif_seed_maker" fuzz/corpus/exif
ls fuzz/corpus/exif | wc -l
