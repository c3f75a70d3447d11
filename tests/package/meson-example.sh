#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the example with Meson against the installed mintow.pc, runs it from the build tree,
# installs it and runs the installed copy, which finds the library through its install_rpath.
# Exits 77 (skipped) where meson or ninja is not installed.
set -eu
project=$1 source=$2 pcdir=$3 out=$4
for tool in meson ninja; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is not installed (Debian package meson): the Meson client is not tried"
        exit 77
    fi
done
rm -rf "$out"
PKG_CONFIG_PATH=$pcdir
export PKG_CONFIG_PATH
meson setup "$out/build" "$project" --prefix "$out/install" --bindir bin -Dexample="$source"
meson compile -C "$out/build"
"$out/build/mintow_example" >"$out/build.log"
meson install -C "$out/build" --no-rebuild
unset LD_LIBRARY_PATH
"$out/install/bin/mintow_example" >"$out/install.log"
tail -n 1 "$out/install.log"
cmp "$out/build.log" "$out/install.log"
