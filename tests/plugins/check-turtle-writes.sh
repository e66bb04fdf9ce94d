#!/usr/bin/env bash
# Writing the LV2 bundle's Turtle files runs the plug-in (processor and editor) at build time; the build
# must change nothing outside the build tree. This runs the build's own step (WriteLV2Turtle.cmake) on a
# copy of the built binary in WORK, a folder of the build tree, under strace, and fails on any call
# outside WORK that creates, writes, removes, renames or changes a file or folder (a mkdir that finds
# the folder already there changes nothing and passes). It also checks that the processor and editor
# did keep their files, in the home folder the step gives them, so that the check above saw them run.
#   check-turtle-writes.sh HELPER BINARY WRITE_SCRIPT URI MONO_URI CLASS WORK
set -uo pipefail
helper=$1 binary=$2 script=$3 uri=$4 mono_uri=$5 class=$6 work=$7
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work"
mkdir -p "$work/Vorn2.lv2" || exit 1
work=$(cd "$work" && pwd -P)
cp "$binary" "$work/Vorn2.lv2/Vorn2.so" || exit 1
cd "$work" || exit 1

calls=open,openat,openat2,creat,mkdir,mkdirat,unlink,unlinkat,rmdir,rename,renameat,renameat2,link,linkat,symlink,symlinkat
calls+=,truncate,chmod,fchmodat,chown,lchown,fchownat,utime,utimes,utimensat,futimesat,mknod,mknodat
# LeakSanitizer cannot run under ptrace; the build runs this step without it, leak check included.
if ! ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq -y -o "$work/strace.log" -e trace="$calls" \
        cmake -D "HELPER=$helper" -D "BINARY=$work/Vorn2.lv2/Vorn2.so" -D "HOME_DIR=$work/home" \
              -D "URI=$uri" -D "MONO_URI=$mono_uri" -D "CLASS=$class" -P "$script"; then
    echo "FAIL: the Turtle step did not run to the end under strace (see $work/strace.log)"
    exit 1
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for file in manifest.ttl dsp.ttl ui.ttl; do
    [[ -s "$work/Vorn2.lv2/$file" ]] || fail "$file was not written"
done
# The processor made its preset folder and the editor saved its settings: in the given home folder.
[[ -d "$work/home/Documents/MorvenLabs/Presets/Vorn2" ]] || fail "no preset folder in the step's home folder: did the processor run?"
[[ -f "$work/home/.Vorn2/Vorn2.settings" ]] || fail "no window settings in the step's home folder: did the editor run?"

outside=$(perl "$here/writes-outside.pl" "$work" "$work" < "$work/strace.log") || fail "the strace log could not be read"
[[ -z "$outside" ]] || fail "the Turtle step changed or tried to change files outside the build tree:"$'\n'"$outside"

((failures == 0)) && echo "Turtle step: files written, nothing outside $work touched ($(wc -l < "$work/strace.log") calls traced)"
exit $((failures != 0))
