#!/usr/bin/env bash
# Each format's binary as a file: what it offers to whoever loads it and what it needs from the system.
#   check-binaries.sh SANITIZED LV2_BINARY VST3_BINARY STANDALONE
# SANITIZED: 0, or 1 in a build with sanitizers, or "static" where the sanitizer runtime is linked into
# the executables.
# - a plug-in exports exactly its format's entry points (nothing of the framework, expat or ours);
# - the application exports nothing of its own (only what the system's libraries place in it);
# - every library it needs resolves into the system's library folders, and expat is not one of them
#   (it is linked in, its functions local).
set -uo pipefail
sanitized=$1 lv2=$2 vst3=$3 app=$4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

exports_of() { nm -D --defined-only --format=posix "$1" | awk '{print $1}' | sort -u; }

check_exports() {   # binary, expected names...
    local binary=$1; shift
    local expected actual
    expected=$(printf '%s\n' "$@" | sort -u)
    actual=$(exports_of "$binary")
    [[ "$actual" == "$expected" ]] || fail "$binary exports:"$'\n'"$actual"$'\n'"expected exactly:"$'\n'"$expected"
}

check_needs() {
    local binary=$1 out
    if ! out=$(ldd "$binary" 2>&1); then fail "ldd $binary: $out"; return; fi
    while read -r name arrow path _; do
        [[ -z "$name" ]] && continue
        case "$name" in linux-vdso.so.*|/lib64/ld-linux-x86-64.so.2) continue ;; esac
        [[ "$arrow" == "=>" ]] || { fail "$binary: unexpected ldd line '$name $arrow $path'"; continue; }
        case "$path" in
            /lib/*|/usr/lib/*|/lib64/*|/usr/lib64/*) ;;
            *) fail "$binary needs $name from '$path', not a system library folder" ;;
        esac
        [[ "$name" == *expat* ]] && fail "$binary needs $name: expat must be linked in"
    done <<<"$out"
}

check_expat_inside() {
    local binary=$1 symbols
    symbols=$(nm --defined-only "$binary" 2>/dev/null)
    [[ -z "$symbols" ]] && { echo "note: $binary is stripped; where expat lives is not shown"; return; }
    grep -Eq '^[0-9a-f]+ t XML_ParserCreate$' <<<"$symbols" || fail "$binary: XML_ParserCreate is not a local function of it"
}

for binary in "$lv2" "$vst3" "$app"; do
    [[ -f "$binary" ]] || { fail "$binary was not built"; continue; }
    check_needs "$binary"
    check_expat_inside "$binary"
done

check_exports "$lv2" lv2_descriptor lv2ui_descriptor
check_exports "$vst3" GetPluginFactory ModuleEntry ModuleExit

# An executable holds copies of some data of the system's libraries (C++ type information and the
# like), which the loader sees as its own: every such name carries the library's symbol version. The
# sanitizer runtimes' copied variables (a sanitized build) carry none.
if [[ "$sanitized" == static ]]; then
    echo "note: the sanitizer runtime is linked into $app and exports its functions; its exports are not checked"
else
    own=$(nm -D --defined-only --format=posix --with-symbol-versions "$app" | awk '{print $1}' | grep -v '@' || true)
    [[ "$sanitized" == 1 ]] && own=$(grep -Ev '^__(asan|ubsan|tsan|lsan|sanitizer)_' <<<"$own" || true)
    [[ -z "$own" ]] || fail "$app exports symbols of its own:"$'\n'"$own"
fi

((failures == 0)) && echo "binaries: exports and needed libraries as expected"
exit $((failures != 0))
