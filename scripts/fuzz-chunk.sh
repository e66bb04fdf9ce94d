#!/bin/sh
# Builds the chunk-reader fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehavior-
# Sanitizer) into its own build folder and runs it for a bounded time.
#   scripts/fuzz-chunk.sh [seconds]     (default 60)
# Findings are written to <build>/findings; the exit code is the fuzzer's (0 when nothing was found).
set -eu

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SECONDS_TO_RUN="${1:-60}"
BUILD="${VORN2_FUZZ_BUILD_DIR:-$ROOT/build-fuzz-chunk}"

command -v clang++ > /dev/null || { echo "fuzz-chunk: clang++ is needed" >&2; exit 2; }

mkdir -p "$BUILD"
cmake -S "$ROOT/tests/aax/fuzz" -B "$BUILD" -G Ninja \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$BUILD/configure.log" 2>&1 \
    || { cat "$BUILD/configure.log" >&2; exit 2; }
cmake --build "$BUILD" --target vorn2_fuzz_chunk_reader -j4

CORPUS="$BUILD/corpus"
FINDINGS="$BUILD/findings"
mkdir -p "$CORPUS" "$FINDINGS"

# Seeds: a saved chunk with every entry kind, and the same with an explicit size field.
printf '\000\001\001\001\001d_Gain\000\000\077\340\000\000\000\000\000\000r_T\000ab\000\000f_F\000\077\300\000\000s_S\000\000\007\000\000l_Steps\000\377\377\377\376' > "$CORPUS/every-kind"
printf '\001\024\000\000\000\001\001\001\001d_G\000\077\340\000\000\000\000\000\000' > "$CORPUS/explicit-size"

"$BUILD/vorn2_fuzz_chunk_reader" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 \
    -artifact_prefix="$FINDINGS/" -print_final_stats=1 "$CORPUS"
