#!/bin/sh
# The module exports the members of its classes with their vtables and typeinfo, nothing else,
# and runs no load-time code of its own.
set -eu
lib=$1
bad=$(nm -DC --defined-only "$lib" | cut -d' ' -f3- |
    grep -Ev '^(CBaseArray|CBaseList|CListItem)::|^(vtable|typeinfo|typeinfo name) for (CBaseArray|CBaseList)$' || true)
if [ -n "$bad" ]; then
    echo "unexpected exports:"; echo "$bad"; exit 1
fi
nm -DC --defined-only "$lib" | grep -q 'CBaseArray::Free()'
# One entry each in .init_array and .fini_array: the toolchain's own.
for section in .init_array .fini_array; do
    size=$(readelf -SW "$lib" | sed 's/^.*\] *//' | awk -v s="$section" '$1 == s { print $5 }')
    [ "${size:-0}" = 000008 ] || { echo "$section holds more than one entry: $size"; exit 1; }
done
if { nm -C "$lib"; nm -DC "$lib"; } 2>/dev/null | grep -Eq '_GLOBAL__sub_I|__cxa_atexit|__cxa_guard_acquire|__tls_get_addr'; then
    echo "load-time code or thread-local state"; exit 1
fi
echo "exports ok: $(nm -D --defined-only "$lib" | wc -l) symbols"
