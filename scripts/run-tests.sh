#!/usr/bin/env bash
# Builds everything and runs every test. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

# Debug: the framework's assertions and leak checks are live while the tests run.
build=${VORN2_BUILD_DIR:-build/debug}
jobs=${VORN2_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build "$build" -j "$jobs"

# Window tests need a display: start a virtual one when there is none.
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build" --output-on-failure -j "$jobs"
fi
exec ctest --test-dir "$build" --output-on-failure -j "$jobs"
