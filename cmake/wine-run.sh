#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a Windows program under Wine, headless, in a prefix of its own:
#
#   wine-run.sh WINE WINESERVER PREFIX DLLDIRS PROGRAM [ARGUMENT...]
#
# DLLDIRS: ':'-separated directories where DLLs are looked for after the program's own (the
# compiler's runtime DLLs), after those of WINEPATH if it is set. The prefix is made on first use,
# once, even when several programs start at the same time; that first start takes a while.
set -eu
wine=$1 server=$2 prefix=$3 dlldirs=$4
shift 4

WINEPREFIX=$prefix
WINESERVER=$server
WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and installing them would ask for a display.
WINEDLLOVERRIDES='mscoree,mshtml='
WINEPATH=${WINEPATH:+$WINEPATH;}$(printf '%s' "$dlldirs" | tr ':' ';')
export WINEPREFIX WINESERVER WINEDEBUG WINEDLLOVERRIDES WINEPATH
unset DISPLAY WAYLAND_DISPLAY

# The server outlives each program for a while, to serve the next one. Its first program also
# starts the session's own processes (services, devices), which keep that program's standard
# error until the server ends: started by a test, they would hold the test's output pipe open
# for the server's lifetime, and the test would seem to run that long. So this script starts
# the server itself, apart, and when the server is new (it exits 0; 2 when the prefix has one)
# it starts the session with a trivial program that holds none of the caller's streams (nor the
# lock). The lock makes that first program this script's, even when several start at once.
mkdir -p "$prefix"
ready=$prefix/.initialised
(
    flock 9
    fresh=false
    if "$server" -p10 </dev/null >/dev/null 2>&1 9>&-; then
        fresh=true
    fi
    if [ ! -f "$ready" ]; then
        "$wine" wineboot --init </dev/null >/dev/null 2>&1 9>&-
        fresh=true
    fi
    if "$fresh"; then
        # wineboot may return while the processes it started still write a new prefix, and a
        # program started then can fail at once, printing nothing: a trivial program that
        # succeeds shows that the session is ready.
        for attempt in 1 2 3; do
            "$wine" cmd /c exit 0 </dev/null >/dev/null 2>&1 9>&- && break
            sleep "$attempt"
        done
        touch "$ready"
    fi
) 9>"$prefix.lock"

# Wine can fail to start a program at all, even in a ready session (seen under load, mid-run):
# it then exits at once with an error status, having printed nothing. Every program run here
# prints something when it runs (a test program its banner), so a run that fails and prints
# nothing is tried again, twice at most; its streams are kept apart in files meanwhile and
# passed on when it ends.
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2 3; do
    status=0
    "$wine" "$@" >"$out" 2>"$err" || status=$?
    if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$attempt" -eq 3 ]; then
        break
    fi
    echo "wine-run.sh: $1 exited with status $status before printing anything; starting it again" >&2
    sleep "$attempt"
done
cat "$out"
cat "$err" >&2
exit "$status"
