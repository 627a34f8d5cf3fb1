#!/usr/bin/env bash
# Builds a fuzzer with clang (libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build/fuzz and runs it for a number of inputs.
#
#   scripts/fuzz.sh [TARGET] [RUNS]
#
# TARGET: exif (the EXIF reader, the default) or control (the control file and the input PNG of
# the control-file mode). RUNS defaults to 1000000.
#
# The fuzzer starts from the committed seeds (fuzz/corpus/TARGET) and keeps the inputs it finds in
# fuzz/corpus-work/TARGET (not committed). A crashing input is written to build/fuzz/artifacts/;
# once the reader is fixed, copy it into fuzz/corpus/TARGET so that it stays a seed.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:-exif}
runs=${2:-1000000}
case "$target" in
    exif) options=(-max_len=4096 -dict=fuzz/exif.dict) ;;
    control) options=(-max_len=8192) ;;
    *) echo "fuzz.sh: unknown target '$target' (exif or control)" >&2; exit 2 ;;
esac

bash scripts/setup.sh
build=build/fuzz
work=fuzz/corpus-work/$target

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DGLIM_SANITIZE=ON -DGLIM_BUILD_FUZZ=ON -DGLIM_BUILD_TESTS=OFF -DGLIM_BUILD_BENCH=OFF
cmake --build "$build" --target "${target}_fuzzer" -j4

mkdir -p "$work" "$build/artifacts"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$build/fuzz/${target}_fuzzer" -runs="$runs" -timeout=10 -print_final_stats=1 "${options[@]}" \
    -artifact_prefix="$build/artifacts/" "$work" "fuzz/corpus/$target"
