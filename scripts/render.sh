#!/usr/bin/env bash
# Builds Vorn2 and renders audio through it: the built-in loop, or the file given with --in.
# Any options are passed to `vorn2 render` (see `vorn2 render --help`); relative paths in them mean the
# folder this script was run from. Without --out the render goes to out/vorn2-render.wav in the repository.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

bash "$top/scripts/setup.sh"

# The same folder and build type as the README's benchmark command, so that the two never flip one
# build folder between two configurations. A relative VORN2_BUILD_DIR lies in the repository.
build=${VORN2_BUILD_DIR:-build/release}
[[ "$build" == /* ]] || build="$top/$build"

# Configured once; after that the build itself notices a changed CMakeLists.txt and configures again.
if [[ ! -f "$build/build.ninja" ]] || ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" 2>/dev/null; then
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
# The command-line host and every product: Vorn2.aaxdll (through vorn2), the LV2 and VST3 bundles and
# the standalone application (in $build/plugins).
cmake --build "$build" -j "${VORN2_JOBS:-$(nproc)}" --target vorn2 vorn2_plugins

args=("$@")
has_out=false
for a in "${args[@]}"; do
    [[ "$a" == "--out" || "$a" == --out=* ]] && has_out=true
done
if ! $has_out; then
    mkdir -p "$top/out"
    args+=(--out "$top/out/vorn2-render.wav")
fi
exec "$build/tools/vorn2" render "${args[@]}"
