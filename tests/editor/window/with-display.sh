#!/usr/bin/env bash
# Runs a command with an X display: the caller's DISPLAY if set, otherwise a private Xvfb server on
# a free display number, stopped again when the command ends. With --own-display first, always a
# private server: for tests that move the pointer, which must not share it with any other test.
set -u
own=0
if [ "${1:-}" = "--own-display" ]; then
    own=1
    shift
fi
if [ "$own" = 0 ] && [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi

for attempt in 1 2 3 4 5 6 7 8; do
    n=$(( 200 + (RANDOM % 3000) ))
    [ -e "/tmp/.X${n}-lock" ] && continue
    Xvfb ":${n}" -screen 0 1280x1800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 1 50); do
        [ -S "/tmp/.X11-unix/X${n}" ] && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$server" 2>/dev/null && [ -S "/tmp/.X11-unix/X${n}" ]; then
        DISPLAY=":${n}" "$@"
        status=$?
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
        exit $status
    fi
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
done
echo "with-display: could not start Xvfb" >&2
exit 1
