#!/usr/bin/env bash
# The install command (scripts/install.sh --no-build) against a build's products, with a home folder and
# a prefix of its own in WORK:
#   check-install.sh INSTALL_SCRIPT BUILD URI WORK
set -uo pipefail
script=$1 build=$2 uri=$3 work=$4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$work"
mkdir -p "$work/home" || exit 1
home="$work/home" prefix="$work/prefix"
run_install() { env HOME="$home" VORN2_BUILD_DIR="$build" bash "$script" --no-build "$@"; }

same_tree() {   # product, installed copy
    diff -r "$1" "$2" >/dev/null || fail "$2 differs from $1"
}

check_installed() {   # lv2 folder, vst3 folder, bin folder
    same_tree "$build/plugins/lv2/Vorn2.lv2" "$1/Vorn2.lv2"
    same_tree "$build/plugins/vst3/Vorn2.vst3" "$2/Vorn2.vst3"
    cmp -s "$build/plugins/standalone/Vorn2" "$3/Vorn2" || fail "$3/Vorn2 differs from the built application"
    [[ -x "$3/Vorn2" ]] || fail "$3/Vorn2 is not executable"
    local listed
    listed=$(LV2_PATH="$1" lv2ls 2>&1)
    [[ "$(grep -cxF "$uri" <<<"$listed")" == 1 ]] || fail "lv2ls in $1 does not list $uri once:"$'\n'"$listed"
    local leftovers
    leftovers=$(find "$1" "$2" "$3" -maxdepth 1 -name '.Vorn2-install.*')
    [[ -z "$leftovers" ]] || fail "temporary folders left behind: $leftovers"
}

# The user's own folders.
run_install >/dev/null || fail "install into the home folder failed"
check_installed "$home/.lv2" "$home/.vst3" "$home/.local/bin"

# Again, over a bundle that is a link to a folder of the user's: the link is replaced, the folder kept.
mkdir -p "$work/mine" && echo "keep" > "$work/mine/file"
rm -rf "$home/.lv2/Vorn2.lv2" && ln -s "$work/mine" "$home/.lv2/Vorn2.lv2"
mkdir -p "$home/.lv2/Other.lv2"
run_install >/dev/null || fail "a second install failed"
check_installed "$home/.lv2" "$home/.vst3" "$home/.local/bin"
[[ -L "$home/.lv2/Vorn2.lv2" ]] && fail "the link was written through instead of replaced"
[[ "$(cat "$work/mine/file" 2>/dev/null)" == keep && $(ls "$work/mine" | wc -l) == 1 ]] || fail "the linked folder was changed"

# A prefix: the system's layout below it, the home folder left as it was.
before=$(find "$home" | sort)
run_install --prefix "$prefix" >/dev/null || fail "install with a prefix failed"
check_installed "$prefix/lib/lv2" "$prefix/lib/vst3" "$prefix/bin"
[[ "$(find "$home" | sort)" == "$before" ]] || fail "an install with a prefix changed the home folder"

# Removal takes Vorn2 only.
run_install --uninstall --prefix "$prefix" >/dev/null || fail "uninstall with a prefix failed"
run_install --uninstall >/dev/null || fail "uninstall from the home folder failed"
left=$(find "$home" "$prefix" -name 'Vorn2*')
[[ -z "$left" ]] || fail "uninstall left: $left"
[[ -d "$home/.lv2/Other.lv2" ]] || fail "uninstall removed another plug-in's bundle"

# Bad input: one clear line, a non-zero exit, nothing installed.
check_refused() {   # expected exit, message pattern, arguments...
    local expected=$1 pattern=$2; shift 2
    local output code
    output=$(env HOME="$home" VORN2_BUILD_DIR="${build_override:-$build}" bash "$script" "$@" 2>&1); code=$?
    [[ "$code" == "$expected" ]] || fail "install $* exited $code, expected $expected: $output"
    grep -q -- "$pattern" <<<"$output" || fail "install $* said '$output', expected '$pattern'"
    [[ -z "$(find "$home" "$work/relative" -name 'Vorn2*' 2>/dev/null)" ]] || fail "install $* installed something"
}
check_refused 2 "must be an absolute path" --no-build --prefix relative
check_refused 2 "unknown option" --no-build --frobnicate
build_override="$work/no-build" check_refused 1 "is not built" --no-build

((failures == 0)) && echo "install: home folder, prefix, reinstall over a link, uninstall and bad input as expected"
exit $((failures != 0))
