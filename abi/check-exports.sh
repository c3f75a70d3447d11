#!/bin/sh
# SPDX-License-Identifier: MIT
# The module's exported names and its load-time code, checked on a built or an installed library.
#
#   check-exports.sh LIBRARY SYMBOLS  compares the exported names with the list in SYMBOLS and
#                                     checks that the module runs no load-time code of its own
#   check-exports.sh --list LIBRARY   prints the exported names, as SYMBOLS holds them
#
# The names are demangled and without addresses or symbol types, so the list reads as the
# classes' members; aliases (the C1/C2 constructor and destructor pairs) fold into one line.
set -eu

list() {
    nm -DC --defined-only "$1" | cut -d' ' -f3- | LC_ALL=C sort -u
}

if [ "$1" = --list ]; then
    list "$2"
    exit 0
fi
lib=$1 symbols=$2
status=0

# Exactly the recorded names: a name added or gone is an ABI change to be made on purpose.
if ! list "$lib" | diff -u "$symbols" - >/dev/null; then
    echo "exported names differ from $symbols (- recorded, + built):"
    list "$lib" | diff -u "$symbols" - | tail -n +3
    status=1
fi

# No load-time code: .init_array and .fini_array hold only the toolchain's own single entry
# (frame_dummy and its counterpart), and nothing registers static constructors, exit handlers,
# guarded local statics or thread-local state.
case $(readelf -h "$lib" | awk '$1 == "Class:" { print $2 }') in
ELF64) entry=8 ;;
*) entry=4 ;;
esac
for section in .init_array .fini_array; do
    size=$(readelf -SW "$lib" | sed 's/^.*\] *//' | awk -v s="$section" '$1 == s { print $5 }')
    if [ "$((0x${size:-0}))" -ne "$entry" ]; then
        echo "$section holds $((0x${size:-0} / entry)) entries, not the toolchain's one"
        status=1
    fi
done
# The local symbols are gone from a stripped library; the dynamic ones stay.
found=$({ nm -C "$lib" 2>/dev/null || true; nm -DC "$lib"; } |
    grep -Eo '_GLOBAL__sub_I[^ ]*|__cxa_atexit|__cxa_thread_atexit[^ ]*|__cxa_guard_acquire|__tls_get_addr' |
    sort -u || true)
if [ -n "$found" ]; then
    echo "load-time code or thread-local state:"
    echo "$found"
    status=1
fi
if readelf -lW "$lib" | grep -q '^ *TLS '; then
    echo "a thread-local storage segment"
    status=1
fi

[ "$status" -eq 0 ] && echo "exports ok: $(list "$lib" | wc -l) names, no load-time code"
exit "$status"
