#!/usr/bin/env bash
# Builds Vorn2 and renders audio through it: the built-in loop, or the file given with --in.
# Any options are passed to `vorn2 render` (see `vorn2 render --help`).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=${VORN2_BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target vorn2

mkdir -p out
args=("$@")
[[ " ${args[*]} " == *" --out "* ]] || args+=(--out out/vorn2-render.wav)
"$build/tools/vorn2" render "${args[@]}"
