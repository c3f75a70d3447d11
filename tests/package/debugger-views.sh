#!/bin/sh
# SPDX-License-Identifier: MIT
# The debugger views of an installed prefix, set up as the README and docs/debugging.md say, on
# a client built with -O2 -g: GDB with the two ~/.gdbinit lines for a prefix of one's own (it
# then auto-loads the printers and xmethods with the library), LLDB with the one quoted import
# command. Each debugger is skipped where it is not installed; exits with 77 (skipped) when
# neither is.
set -eu
prefix=$1 client=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
ran=0

expect() { # <output> <extended regular expression>: the line must be there.
    if ! printf '%s\n' "$1" | grep -Eq "$2"; then
        printf '%s\n' "$1"
        echo "expected a line matching: $2"
        exit 1
    fi
}

if command -v gdb >/dev/null; then
    ran=1
    # docs/debugging.md's lines, as written into ~/.gdbinit (GDB reads it before the program).
    cat >"$home/.gdbinit" <<LINES
add-auto-load-scripts-directory $prefix/share/gdb/auto-load
add-auto-load-safe-path $prefix
LINES
    output=$(HOME=$home gdb -batch -ex "break mintow_views_stop" -ex run -ex up \
        -ex "info auto-load python-scripts" -ex "print items" -ex "print items[1]" \
        -ex "print items.size()" -ex "print items.back().weight" -ex "print queue" \
        -ex "print queue.front()" "$client" 2>&1)
    echo "$output"
    expect "$output" "^Yes .*$prefix/share/gdb/auto-load/.*/libMintow\.so\..*-gdb\.py *\$"
    expect "$output" '^\$1 = CTypedArray<\(anonymous namespace\)::Item> with 3 items, capacity 3, item size 8 = \{\{id = 1, weight = 10\}, \{id = 2, weight = 20\}, \{id = 3, weight = 30\}\}$'
    expect "$output" '^\$2 = \{id = 2, weight = 20\}$'
    expect "$output" '^\$3 = 3$'
    expect "$output" '^\$4 = 30$'
    expect "$output" '^\$5 = CTypedList<int> with 3 items, item size 4 = \{7, 8, 9\}$'
    expect "$output" '^\$6 = 7$'
fi

if command -v lldb >/dev/null; then
    ran=1
    lldb_views() {
        HOME=$home lldb -b -o "command script import \"$prefix/share/mintow/mintow_lldb.py\"" \
            -o "breakpoint set -n mintow_views_stop" -o run -o up -o "frame variable items queue" \
            "$client" 2>&1
    }
    output=$(lldb_views)
    # LLDB's embedded Python takes its home from the first python3 on PATH: where that is another
    # installation's, docs/debugging.md says to put the system's first.
    if ! printf '%s\n' "$output" | grep -q '^(CTypedArray'; then
        output=$(PATH=/usr/bin:$PATH lldb_views)
    fi
    echo "$output"
    expect "$output" '^\(CTypedArray<.*Item>\) items = 3 items, capacity 3, item size 8 \{$'
    expect "$output" '^  \[1\] = \(id = 2, weight = 20\)$'
    expect "$output" '^\(CTypedList<int>\) queue = 3 items, item size 4 \{$'
fi

if [ "$ran" = 0 ]; then
    echo "neither gdb nor lldb is installed: the installed views are not tested"
    exit 77
fi
