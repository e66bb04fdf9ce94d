#!/usr/bin/env bash
# Vorn2.lv2 in Debian's jalv, on a JACK server (dummy backend) that this check starts and ends itself:
#   check-jalv.sh console|gtk LV2_FOLDER URI PROBE LV2HOST [PRELOAD]
#
# The plug-in URI is the bundle's stereo plug-in or its mono one; the ports follow.
#
# console: jalv passes audio (played by our probe client and measured on the way back); parameters set
#          by their IDs on jalv's command line (-c ID=VALUE) take effect, and so does a state folder
#          (-l, here one with FlushGain at -6 dB); SIGINT ends jalv with exit code 0.
# gtk:     jalv.gtk3 on the display in DISPLAY shows Vorn2's own window (an X window of the plug-in's
#          own connection, embedded in jalv's, in the editor's proportions), audio passes while it is
#          open with a parameter set on the command line, and SIGINT closes it while the server runs
#          audio, with exit code 0.
#
# jalv 1.6.6 sends a value given with -c to an LV2 parameter (Vorn2's settings are parameters, not
# control ports) over its UI channel, which its console version reads only with -s ("show plugin UI if
# possible": Vorn2's window needs a host that embeds it, so none opens there).
#
# PRELOAD: for a sanitized build, the sanitizer runtime jalv must load first, or "skip:REASON" (exit 77,
# which CTest reports as skipped).
set -uo pipefail
mode=$1 folder=$2 uri=$3 probe=$4 lv2host=$5 preload=${6:-}

if [[ "$preload" == skip:* ]]; then
    echo "SKIP: ${preload#skip:}"
    exit 77
fi

folder=$(cd "$folder" && pwd) || { echo "FAIL: no folder $2"; exit 1; }
work=$(mktemp -d)
export LV2_PATH="$folder"
export JACK_DEFAULT_SERVER="vorn2-lv2-check-$$-$RANDOM"
export JACK_NO_AUDIO_RESERVATION=1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Vorn2's window remembers its scale in the machine's window settings: the all-users file where it can be
# written (as root), else the user's own in the home folder. A host that resizes the window changes it
# (jalv.gtk3 does), so jalv runs with a home folder of the check's own, and the all-users file is put
# back as it was.
all_users_settings=/var/.Vorn2/Vorn2.settings
mkdir -p "$work/home"
had_settings=0
if [[ -f "$all_users_settings" ]]; then
    had_settings=1
    cp "$all_users_settings" "$work/all-users.settings"
fi
put_back_settings() {
    if ((had_settings)); then
        cmp -s "$work/all-users.settings" "$all_users_settings" || cat "$work/all-users.settings" >"$all_users_settings" 2>/dev/null
    elif [[ -f "$all_users_settings" && -w "$all_users_settings" ]]; then
        rm -f "$all_users_settings"
    fi
}

jackd_pid="" jalv_pid=""
cleanup() {
    [[ -n "$jalv_pid" ]] && kill -KILL "$jalv_pid" 2>/dev/null
    if [[ -n "$jackd_pid" ]]; then
        kill -TERM "$jackd_pid" 2>/dev/null
        wait "$jackd_pid" 2>/dev/null
    fi
    put_back_settings
    rm -rf "$work"
}
trap cleanup EXIT

# Waits until a command succeeds, checking every 0.1 s, for at most $1 tries; false when it never does.
wait_for() {
    local tries=$1; shift
    for ((i = 0; i < tries; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

jackd --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
if ! jack_wait -w -t 20 >/dev/null 2>&1; then
    echo "FAIL: the JACK server did not start:"; cat "$work/jackd.log"; exit 1
fi

run_env=()
if [[ -n "$preload" ]]; then
    # The sanitizer runtime first; leaks are looked for in our own tests, not in jalv and its toolkit.
    run_env=(env "LD_PRELOAD=$preload" "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
fi

# Starts jalv (arguments: the client name, then jalv's command); its standard input stays open.
start_jalv() {
    local name=$1; shift
    rm -f "$work/stdin"; mkfifo "$work/stdin"
    exec 3<>"$work/stdin"
    HOME="$work/home" "${run_env[@]}" "$@" <&3 >"$work/$name.log" 2>&1 &
    jalv_pid=$!
    if ! wait_for 300 ports_of "$name"; then
        fail "$name: no ports in JACK"; cat "$work/$name.log"; return 1
    fi
}
# The plug-in's audio inputs (as many as outputs): 2 for the stereo plug-in, 1 for the mono one.
channels=$(lv2info "$uri" 2>/dev/null | grep -c 'Symbol:[[:space:]]*audio_in_')
[[ "$channels" == 1 || "$channels" == 2 ]] || { echo "FAIL: lv2info shows $channels audio inputs for $uri"; exit 1; }
ports_of() { jack_lsp 2>/dev/null | grep -qx "$1:audio_out_$channels" && jack_lsp 2>/dev/null | grep -qx "$1:audio_in_$channels"; }

# Plays into the client's inputs and measures its outputs: prints the ratio in dB.
measure() {
    local name=$1 line c ins=() outs=()
    for ((c = 1; c <= channels; c++)); do ins+=("$name:audio_in_$c"); outs+=("$name:audio_out_$c"); done
    line=$("$probe" 2 "${ins[@]}" -- "${outs[@]}" 2>&1) || {
        fail "$name: the probe failed: $line"; echo "nan"; return; }
    echo "$name: $line" >&2
    sed -n 's/.*received \([0-9.]*\) ratio_db \(-*[0-9.]*\).*/\2/p' <<<"$line"
}

# Ends jalv with SIGINT; its exit code must be 0.
stop_jalv() {
    local name=$1
    kill -INT "$jalv_pid"
    if ! wait_for 100 bash -c "! kill -0 $jalv_pid 2>/dev/null"; then
        fail "$name: still running 10 s after SIGINT"; kill -KILL "$jalv_pid"
    fi
    wait "$jalv_pid"; local code=$?
    jalv_pid=""
    exec 3>&-
    [[ $code == 0 ]] || { fail "$name: SIGINT ended jalv with exit code $code"; cat "$work/$name.log"; }
}

within() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v != "nan" && v >= lo && v <= hi) }'; }

if [[ "$mode" == console ]]; then
    # As it is: the transport is stopped, so the synced pump rests and the signal passes at its level.
    start_jalv v2plain jalv -n v2plain -x "$uri" && {
        plain=$(measure v2plain)
        within "$plain" -1.5 1.5 || fail "jalv: audio out/in $plain dB, expected about 0"
        stop_jalv v2plain
    }

    # Parameters set by their IDs: the output gain down 6 dB, then the same with the effect off, which
    # passes the signal untouched.
    start_jalv v2set jalv -n v2set -x -s -c FlushGain=-6 "$uri" && {
        set_gain=$(measure v2set)
        within "$set_gain" -7.5 -4.5 || fail "jalv -c FlushGain=-6: audio out/in $set_gain dB, expected about -6"
        stop_jalv v2set
        grep "Ignoring" "$work/v2set.log" && fail "jalv ignored a value given with -c"
    }
    start_jalv v2off jalv -n v2off -x -s -c FlushGain=-6 -c FlushOn=0 "$uri" && {
        set_off=$(measure v2off)
        within "$set_off" -1.5 1.5 || fail "jalv -c FlushGain=-6 -c FlushOn=0: audio out/in $set_off dB, expected about 0"
        stop_jalv v2off
        grep "Ignoring" "$work/v2off.log" && fail "jalv ignored a value given with -c"
    }

    # With a state from the command line that turns the output gain down 6 dB.
    if "${run_env[@]}" "$lv2host" save-state "$folder/Vorn2.lv2" "$uri" "$work/state" FlushGain=-6 >/dev/null 2>"$work/save.log"; then
        start_jalv v2state jalv -n v2state -x -l "$work/state" && {
            quieter=$(measure v2state)
            within "$quieter" -7.5 -4.5 || fail "jalv -l (FlushGain -6): audio out/in $quieter dB, expected about -6"
            stop_jalv v2state
        }
    else
        fail "the state folder could not be made:"; cat "$work/save.log"
    fi
elif [[ "$mode" == gtk ]]; then
    [[ -n "${DISPLAY:-}" ]] || { echo "FAIL: no display"; exit 1; }
    start_jalv v2gtk jalv.gtk3 --jack-name v2gtk -x -c FlushGain=-6 "$uri" && {
        # Vorn2's own window: inside jalv's top-level window "Vorn2", a window of another X connection
        # (the plug-in's), at least 100 pixels each way, in the editor's proportions (401 x 854).
        find_editor() {
            xwininfo -root -tree 2>/dev/null | awk '
                function id(s,   n, i) {
                    n = 0; s = tolower(substr(s, 3))
                    for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
                    return n
                }
                /^ *0x[0-9a-f]+ "Vorn2":/ { depth = match($0, /[^ ]/); top = id($1); inside = 1; next }
                inside {
                    d = match($0, /[^ ]/)
                    if (d <= depth) { inside = 0; next }
                    if (match($0, /[0-9]+x[0-9]+\+/)) {
                        split(substr($0, RSTART, RLENGTH - 1), wh, "x")
                        if (int(id($1) / 2097152) != int(top / 2097152) && wh[1] >= 100 && wh[2] >= 100) {
                            aspect = wh[1] / wh[2]
                            if (aspect > 0.46 && aspect < 0.48) { print $1, wh[1] "x" wh[2]; exit 0 }
                        }
                    }
                }'
        }
        has_editor() { [[ -n "$(find_editor)" ]]; }
        if wait_for 300 has_editor; then
            echo "Vorn2's window: $(find_editor)"
        else
            fail "jalv.gtk3 shows no window of Vorn2's own:"; xwininfo -root -tree
        fi
        shown=$(measure v2gtk)
        within "$shown" -7.5 -4.5 || fail "jalv.gtk3 -c FlushGain=-6: audio out/in $shown dB with the window open, expected about -6"
        stop_jalv v2gtk
        grep -i "assert\|error" "$work/v2gtk.log" && echo "(messages of jalv.gtk3 and the plug-in above)"
    }
else
    echo "usage: check-jalv.sh console|gtk LV2_FOLDER URI PROBE LV2HOST [PRELOAD]"; exit 2
fi

if ((failures)); then
    echo "jackd said:"; tail -5 "$work/jackd.log"
    exit 1
fi
echo "ok"
