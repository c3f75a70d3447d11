#!/bin/sh
# SPDX-License-Identifier: MIT
# The DLL's exported names and its load-time code, checked on a built or an installed Mintow.dll
# (MinGW-w64; the cross toolchain's binutils read it):
#
#   check-exports-windows.sh DLL SYMBOLS  compares the export table with the list in SYMBOLS and
#                                         checks that the module runs no load-time code of its own
#   check-exports-windows.sh --list DLL   prints the exported names, demangled
#
# SYMBOLS is abi/symbols.txt, read from the ELF build. g++ exports a class's type_info object
# from a DLL but not its name string, which clients reach through the object: the "typeinfo name"
# lines are not expected here. The rest is the same list.
#
# OBJDUMP and NM name the tools (default: x86_64-w64-mingw32-objdump and -nm).
set -eu
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
nm=${NM:-x86_64-w64-mingw32-nm}

list() {
    "$objdump" -p "$1" |
        awk '/^\[Ordinal\/Name Pointer\] Table/ { on = 1; next }
            on && NF == 0 { on = 0 }
            on { print $NF }' |
        c++filt | LC_ALL=C sort -u
}

if [ "$1" = --list ]; then
    list "$2"
    exit 0
fi
dll=$1 symbols=$2
status=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Exactly the recorded names: a name added or gone is an ABI change to be made on purpose.
grep -v '^typeinfo name for ' "$symbols" >"$scratch/expected"
list "$dll" >"$scratch/built"
if ! diff -u "$scratch/expected" "$scratch/built" >"$scratch/diff"; then
    echo "exported names differ from $symbols (- recorded, + built):"
    tail -n +3 "$scratch/diff"
    status=1
fi

# No load-time code. The image's start-up tables are walked through the symbol table (the build
# leaves it in): every function they name must be the toolchain's own. Those are the frame
# registration of libgcc in .ctors, the C runtime's pre_c_init in .CRT$XI, nothing in .CRT$XC (C++
# initialisers), and the C runtime's two TLS callbacks (.CRT$XL). A static object or an
# initialisation routine of the module would add a _GLOBAL__sub_I_ entry to .ctors, a TLS hook an
# entry to .CRT$XL.
"$nm" "$dll" >"$scratch/symbols"
if [ ! -s "$scratch/symbols" ]; then
    echo "$dll has no symbol table: its start-up tables cannot be checked"
    exit 1
fi
address() {
    awk -v name="$1" '$3 == name { print $1; exit }' "$scratch/symbols"
}
# The functions named by the 8-byte entries from symbol $1 up to symbol $2; the list markers
# (0 and -1) are skipped.
entries() {
    from=$(address "$1") to=$(address "$2")
    if [ -z "$from" ] || [ -z "$to" ]; then
        echo "?no symbols $1 and $2"
        return
    fi
    "$objdump" -s --start-address="0x$from" --stop-address="0x$to" "$dll" |
        awk '/^ [0-9a-f]+ / {
                for (i = 2; i <= 5 && $i ~ /^[0-9a-f]+$/; ++i) words[n++] = $i
            }
            function flip(w) {
                return substr(w, 7, 2) substr(w, 5, 2) substr(w, 3, 2) substr(w, 1, 2)
            }
            END {
                for (i = 0; i + 1 < n; i += 2) {
                    value = flip(words[i + 1]) flip(words[i])
                    if (value != "0000000000000000" && value != "ffffffffffffffff") print value
                }
            }' |
        while read -r value; do
            name=$(awk -v a="$value" '$1 == a && $2 ~ /^[tT]$/ && $3 !~ /^\./ { print $3; exit }' \
                "$scratch/symbols")
            echo "${name:-?$value}"
        done
}
check() {
    found=$(entries "$2" "$3" | LC_ALL=C sort | paste -sd ' ' -)
    if [ "$found" != "$4" ]; then
        echo "$1 names ${found:-nothing}, not the toolchain's ${4:-nothing}"
        status=1
    fi
}
check ".ctors" __CTOR_LIST__ __DTOR_LIST__ register_frame_ctor
check ".CRT\$XI (C initialisers)" __xi_a __xi_z pre_c_init
check ".CRT\$XC (C++ initialisers)" __xc_a __xc_z ""
check ".CRT\$XL (TLS callbacks)" __xl_a __xl_z "__dyn_tls_dtor __dyn_tls_init"

# Nor exit handlers, guarded local statics or thread-local data of its own.
pattern='_GLOBAL__sub_[ID]_[^ ]*|__cxa_atexit|__cxa_thread_atexit[^ ]*|__cxa_guard_acquire'
found=$(grep -Eo "$pattern|__emutls_[^ ]*" "$scratch/symbols" | sort -u || true)
if [ -n "$found" ]; then
    echo "load-time code or thread-local state:"
    echo "$found"
    status=1
fi

[ "$status" -eq 0 ] && echo "exports ok: $(wc -l <"$scratch/built") names, no load-time code"
exit "$status"
