#!/usr/bin/env bash
# Builds the EXIF reader's fuzzer with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs it for a number of inputs.
#
#   scripts/fuzz.sh [RUNS]        RUNS defaults to 1000000
#
# The fuzzer starts from the committed seeds (fuzz/corpus/exif) and keeps the inputs it finds in
# fuzz/corpus-work/exif (not committed). A crashing input is written to build/fuzz/artifacts/;
# once the reader is fixed, copy it into fuzz/corpus/exif so that the corpus replay test keeps it.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-1000000}
bash scripts/setup.sh
build=build/fuzz
work=fuzz/corpus-work/exif

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DGLIM_SANITIZE=ON -DGLIM_BUILD_FUZZ=ON -DGLIM_BUILD_TESTS=OFF -DGLIM_BUILD_BENCH=OFF
cmake --build "$build" --target exif_fuzzer -j4

mkdir -p "$work" "$build/artifacts"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$build/fuzz/exif_fuzzer" -runs="$runs" -max_len=4096 -timeout=10 -print_final_stats=1 \
    -dict=fuzz/exif.dict -artifact_prefix="$build/artifacts/" "$work" fuzz/corpus/exif
