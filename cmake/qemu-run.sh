#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a Linux program of another architecture under qemu-user, with the target's libraries of
# a cross compiler's root:
#
#   qemu-run.sh QEMU ROOT PROGRAM [ARGUMENT...]
#
# qemu-user looks a file up under ROOT first and then on the host. ROOT has no ld.so.cache, so
# the target's loader would read the host's, and where the host has libraries of the target's
# architecture (an x86_64 host's /lib32, for i386) it would load those, whose C library need not
# match the loader of ROOT (a fork then never returns in the child). ROOT's library directory,
# on the program's LD_LIBRARY_PATH after the caller's directories, is searched before the cache.
set -eu
qemu=$1 root=$2
shift 2
exec "$qemu" -L "$root" -E "LD_LIBRARY_PATH=${LD_LIBRARY_PATH:+$LD_LIBRARY_PATH:}$root/lib" "$@"
