#!/usr/bin/env bash
# Installs Vorn2's LV2 and VST3 bundles and its standalone application where Linux hosts look for them.
#
#   bash scripts/install.sh                       the user's own folders, no root needed:
#                                                 ~/.lv2/Vorn2.lv2, ~/.vst3/Vorn2.vst3, ~/.local/bin/Vorn2
#   sudo bash scripts/install.sh --prefix /usr/local --no-build
#                                                 the system's folders: PREFIX/lib/lv2, PREFIX/lib/vst3,
#                                                 PREFIX/bin
# Options:
#   --prefix DIR   install below DIR (an absolute path) instead of the user's own folders
#   --no-build     install what is built already (e.g. as root, after a build as yourself)
#   --uninstall    remove what an install with the same options put there
# The products come from the Release build in build/release (VORN2_BUILD_DIR names another one, as for
# scripts/render.sh), which is brought up to date first unless --no-build is given.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

usage() { sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

prefix="" build_first=true uninstall=false
while (($#)); do
    case "$1" in
        --prefix)
            (($# >= 2)) || { echo "install: --prefix needs a folder" >&2; exit 2; }
            prefix=$2; shift 2 ;;
        --prefix=*) prefix=${1#--prefix=}; shift ;;
        --no-build) build_first=false; shift ;;
        --uninstall) uninstall=true; shift ;;
        -h|--help) usage ;;
        *) echo "install: unknown option '$1'" >&2; usage ;;
    esac
done

if [[ -n "$prefix" ]]; then
    [[ "$prefix" == /* ]] || { echo "install: --prefix must be an absolute path, not '$prefix'" >&2; exit 2; }
    prefix=${prefix%/}
    lv2_dir="$prefix/lib/lv2" vst3_dir="$prefix/lib/vst3" bin_dir="$prefix/bin"
else
    [[ -n "${HOME:-}" && "$HOME" == /* ]] || { echo "install: HOME is not set to a folder; give --prefix" >&2; exit 2; }
    lv2_dir="$HOME/.lv2" vst3_dir="$HOME/.vst3" bin_dir="$HOME/.local/bin"
fi

# The installed items: what the build makes, and where each goes.
build=${VORN2_BUILD_DIR:-build/release}
[[ "$build" == /* ]] || build="$top/$build"
products=("$build/plugins/lv2/Vorn2.lv2" "$build/plugins/vst3/Vorn2.vst3" "$build/plugins/standalone/Vorn2")
targets=("$lv2_dir/Vorn2.lv2" "$vst3_dir/Vorn2.vst3" "$bin_dir/Vorn2")

if $uninstall; then
    for target in "${targets[@]}"; do
        if [[ -e "$target" || -L "$target" ]]; then
            rm -rf -- "$target"
            echo "removed $target"
        fi
    done
    exit 0
fi

if $build_first; then
    bash "$top/scripts/setup.sh"
    if [[ ! -f "$build/build.ninja" ]]; then
        cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    fi
    cmake --build "$build" -j "${VORN2_JOBS:-$(nproc)}" --target vorn2_plugins
fi

for product in "${products[@]}"; do
    [[ -e "$product" ]] || { echo "install: $product is not built (run without --no-build, or scripts/render.sh)" >&2; exit 1; }
done

# Each item is copied beside its place under a temporary name and then put in place with one rename,
# so that a host never sees half a bundle; what was there before (a link included) is removed, never
# written through.
staging_folders=()
trap 'rm -rf -- "${staging_folders[@]}"' EXIT
install_item() {
    local product=$1 target=$2 folder staging
    folder=$(dirname "$target")
    mkdir -p -- "$folder"
    staging=$(mktemp -d "$folder/.Vorn2-install.XXXXXX")
    staging_folders+=("$staging")
    cp -R --no-preserve=ownership -- "$product" "$staging/item"
    chmod -R u+w,go-w,a+rX -- "$staging/item"
    if [[ -e "$target" || -L "$target" ]]; then
        rm -rf -- "$target"
    fi
    mv -T -- "$staging/item" "$target"
    rmdir -- "$staging"
    echo "installed $target"
}

for i in "${!products[@]}"; do
    install_item "${products[$i]}" "${targets[$i]}"
done
