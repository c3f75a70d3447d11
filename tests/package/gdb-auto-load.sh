#!/bin/sh
# SPDX-License-Identifier: MIT
# GDB, told the staged prefix's auto-load directory, loads the installed pretty-printers with the
# installed library when it debugs a client built against the package. Exits with 77 (skipped)
# without GDB.
set -eu
stage=$1 client=$2
if ! command -v gdb >/dev/null; then
    echo "gdb is not installed: the auto-load file is not tested"
    exit 77
fi
output=$(gdb -batch -nx -iex "set auto-load scripts-directory $stage/share/gdb/auto-load" \
    -iex "set auto-load safe-path $stage" -ex "break main" -ex run \
    -ex "info auto-load python-scripts" -ex "info pretty-printer" "$client" 2>&1)
echo "$output"
# The file as installed, loaded from the staged prefix, and the printers it registers.
echo "$output" | grep -q "^Yes .*$stage/share/gdb/auto-load/.*/libMintow\.so\..*-gdb\.py *$"
echo "$output" | grep -q "^objfile .*libMintow\.so.* pretty-printers:\$"
echo "$output" | grep -q "^  Mintow\$"
