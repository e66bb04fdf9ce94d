#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (or the sanitizers given in
# VORN2_SANITIZE, e.g. "thread") and runs every test under them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

sanitizers=${VORN2_SANITIZE:-address,undefined}
build=${VORN2_BUILD_DIR:-build/sanitize-${sanitizers//,/-}}
jobs=${VORN2_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORN2_SANITIZE="$sanitizers" -DVORN2_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$jobs"

# intercept_tls_get_addr=0: this compiler's runtime, on this C library, at times records a bogus block of
# dynamic thread-local storage for a thread that calls __tls_get_addr (a plug-in module's thread-locals),
# and its leak check at exit then crashes scanning it ("Tracer caught signal 11" in ScanRangeForPointers;
# about one `vorn2 render` in ten on a loaded machine with a display). Without the interception the
# blocks are still found through the heap, where the C library keeps them, so no leak goes unseen.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1}

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build" --output-on-failure -j "$jobs"
fi
exec ctest --test-dir "$build" --output-on-failure -j "$jobs"
