#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the example from the installed mintow.pc alone, with the given compiler flags (the
# project's warnings), then runs it.
#   pkgconfig-example.sh CXX SOURCE PCDIR OUT [FLAG...]
set -eu
cxx=$1 source=$2 pcdir=$3 out=$4
shift 4
PKG_CONFIG_PATH=$pcdir
export PKG_CONFIG_PATH
test "$(pkg-config --modversion mintow)" = 1.0.0.1
# pkg-config escapes blanks in paths with a backslash: the shell's own parsing undoes it.
eval "set -- \"\$@\" $(pkg-config --cflags --libs mintow)"
"$cxx" -std=c++11 -o "$out" "$source" "$@"
libdir=
eval "libdir=$(pkg-config --variable=libdir mintow)"
LD_LIBRARY_PATH=$libdir "$out"
