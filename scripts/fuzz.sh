#!/usr/bin/env bash
# Builds a fuzzer with clang (libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build/fuzz and runs it for a number of inputs.
#
#   scripts/fuzz.sh [TARGET] [RUNS]
#
# TARGET: exif (the EXIF reader, the default), control (the control file and the input PNG of
# the control-file mode) or deepimage (the direct 16-bit PNG and TIFF readers). RUNS defaults to 1000000.
#
# The fuzzer starts from the committed seeds (fuzz/corpus/TARGET) and keeps the inputs it finds in
# fuzz/corpus-work/TARGET (not committed). A crashing input is written to build/fuzz/artifacts/;
# once the reader is fixed, copy it into fuzz/corpus/TARGET so that it stays a seed.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:-exif}
runs=${2:-1000000}
fuzzer=${target}_fuzzer
case "$target" in
    exif) options=(-max_len=4096 -dict=fuzz/exif.dict) ;;
    control) options=(-max_len=8192) ;;
    deepimage) options=(-max_len=65536); fuzzer=deep_image_fuzzer ;;
    *) echo "fuzz.sh: unknown target '$target' (exif, control or deepimage)" >&2; exit 2 ;;
esac

bash scripts/setup.sh
build=build/fuzz
work=fuzz/corpus-work/$target

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DGLIM_SANITIZE=ON -DGLIM_BUILD_FUZZ=ON -DGLIM_BUILD_TESTS=OFF -DGLIM_BUILD_BENCH=OFF
cmake --build "$build" --target "$fuzzer" -j4

mkdir -p "$work" "$build/artifacts"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$build/fuzz/$fuzzer" -runs="$runs" -timeout=10 -print_final_stats=1 "${options[@]}" \
    -artifact_prefix="$build/artifacts/" "$work" "fuzz/corpus/$target"
