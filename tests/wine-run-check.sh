#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that the Wine runner leaves none of a test's streams to the processes Wine keeps after
# the program (the session's services, which live as long as the server). Holding them, they
# would keep ctest's output pipe open, and every test that starts a new server would seem to
# run as long as that server lives.
#
#   wine-run-check.sh RUNNER WINE WINESERVER PREFIX DLLDIRS
#
# PREFIX: a prefix of this check's own; its server is ended, so that the run starts a new one.
set -eu
runner=$1 wine=$2 server=$3 prefix=$4 dlldirs=$5
streams=$prefix.stderr

# The first run makes the prefix if need be; then its server is ended and waited for.
sh "$runner" "$wine" "$server" "$prefix" "$dlldirs" cmd /c exit 0
WINEPREFIX=$prefix "$server" -k 2>/dev/null || true
WINEPREFIX=$prefix "$server" -w
sh "$runner" "$wine" "$server" "$prefix" "$dlldirs" cmd /c exit 0 2>"$streams"

holders() {
    for fd in /proc/[0-9]*/fd/*; do
        if [ "$(readlink "$fd" 2>/dev/null)" = "$streams" ]; then
            printf ' %s' "$fd"
        fi
    done
}
# The server may take a moment to close what the ended program handed it; the session's
# processes would hold the file for as long as the server lives on (10 s).
for attempt in 1 2 3; do
    held=$(holders)
    if [ -z "$held" ]; then
        break
    fi
    sleep 1
done
WINEPREFIX=$prefix "$server" -k 2>/dev/null || true
if [ -n "$held" ]; then
    echo "the program has ended, but its standard error is still open in:$held" >&2
    exit 1
fi
echo "the runner's streams end with its program"
