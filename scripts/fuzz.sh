#!/bin/sh
# Builds a fuzz target of a reader of outside data with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) into its own build folder and runs it for a bounded time, starting from
# its seed corpus (tests/*/fuzz/corpus/<target>).
#   scripts/fuzz.sh state_blob|preset_file|preset_folder|audio_file|command_line|lv2_state_text|standalone_settings [seconds]     (default 60)
# (The binding library's chunk reader has its own script, fuzz-chunk.sh.)
# New inputs go to <build>/corpus-<target>, findings to <build>/findings-<target>; the exit code is
# the fuzzer's (0 when nothing was found). Copy a finding into the seed corpus to keep it as a
# regression case: CTest replays that folder.
set -eu

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
TARGET="${1:-}"
SECONDS_TO_RUN="${2:-60}"
BUILD="${VORN2_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"

case "$TARGET" in
    state_blob|preset_file|preset_folder) SEEDS="$ROOT/tests/engine/fuzz/corpus/$TARGET" ;;
    audio_file|command_line) SEEDS="$ROOT/tests/tools/fuzz/corpus/$TARGET" ;;
    lv2_state_text) SEEDS="$ROOT/tests/lv2/fuzz/corpus/$TARGET" ;;
    standalone_settings) SEEDS="$ROOT/tests/standalone/fuzz/corpus/$TARGET" ;;
    *) echo "usage: fuzz.sh state_blob|preset_file|preset_folder|audio_file|command_line|lv2_state_text|standalone_settings [seconds]" >&2; exit 2 ;;
esac

command -v clang++ > /dev/null || { echo "fuzz: clang++ is needed" >&2; exit 2; }

mkdir -p "$BUILD"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN2_SANITIZE=address,undefined \
      -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
      -DVORN2_BUILD_FUZZERS=ON -DVORN2_BUILD_BENCHMARKS=OFF > "$BUILD/configure.log" 2>&1 \
    || { cat "$BUILD/configure.log" >&2; exit 2; }
cmake --build "$BUILD" --target "vorn2_fuzz_$TARGET" -j "${VORN2_JOBS:-4}"

CORPUS="$BUILD/corpus-$TARGET"
FINDINGS="$BUILD/findings-$TARGET"
mkdir -p "$CORPUS" "$FINDINGS"

"$BUILD/fuzz/vorn2_fuzz_$TARGET" -max_total_time="$SECONDS_TO_RUN" -max_len=8192 -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$FINDINGS/" -print_final_stats=1 \
    "$CORPUS" "$SEEDS"
