#!/bin/sh
# Builds the example from the installed mintow.pc alone, then runs it.
set -eu
cxx=$1 source=$2 pcdir=$3 out=$4
PKG_CONFIG_PATH=$pcdir
export PKG_CONFIG_PATH
test "$(pkg-config --modversion mintow)" = 1.0.0.1
# shellcheck disable=SC2046
"$cxx" -std=c++11 -o "$out" "$source" $(pkg-config --cflags --libs mintow)
LD_LIBRARY_PATH=$(pkg-config --variable=libdir mintow) "$out"
