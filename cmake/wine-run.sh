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

# The server outlives each program for a while, to serve the next one. Started here, apart, it
# holds none of the caller's pipes (nor the lock below) open, so a test ends when its program
# does. It returns at once when the prefix has one already.
mkdir -p "$prefix"
"$server" -p10 </dev/null >/dev/null 2>&1 9>&- || true

ready=$prefix/.initialised
if [ ! -f "$ready" ]; then
    (
        flock 9
        if [ ! -f "$ready" ]; then
            "$wine" wineboot --init </dev/null >/dev/null 2>&1 9>&-
            # wineboot may return while the processes it started still write the new prefix,
            # and a program started then can fail at once, printing nothing. A trivial program
            # that succeeds shows that the prefix is ready.
            for attempt in 1 2 3; do
                "$wine" cmd /c exit 0 </dev/null >/dev/null 2>&1 9>&- && break
                sleep "$attempt"
            done
            touch "$ready"
        fi
    ) 9>"$prefix.lock"
fi
exec "$wine" "$@"
