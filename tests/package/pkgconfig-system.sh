#!/bin/sh
# SPDX-License-Identifier: MIT
# mintow.pc as a distribution package installs it, staged with DESTDIR: for a system prefix the
# flags hold no system directory, and an absolute libdir is written as given.
#
#   pkgconfig-system.sh CMAKE SOURCE_DIR WORK_DIR [WARNINGS_AS_ERRORS]
set -eu
cmake=$1 source=$2 work=$3 werror=${4:-OFF}
build=$work/build
# Only the staged files count, read with the system-directory filtering on.
unset PKG_CONFIG_PATH PKG_CONFIG_SYSROOT_DIR PKG_CONFIG_ALLOW_SYSTEM_CFLAGS PKG_CONFIG_ALLOW_SYSTEM_LIBS
rm -rf "$work"
mkdir -p "$work"
status=0

# check NAME EXPECTED ACTUAL
check() {
    if [ "$2" != "$3" ]; then
        printf '%s: expected "%s", got "%s"\n' "$1" "$2" "$3"
        status=1
    fi
}

# pkg-config ends its flags with a blank.
flags() {
    PKG_CONFIG_LIBDIR=$1 pkg-config --cflags --libs mintow | sed 's/ *$//'
}

# stage PREFIX [CMAKE_OPTIONS...]: builds and installs into $work/stage; prints the .pc directory.
stage() {
    prefix=$1
    shift
    "$cmake" -S "$source" -B "$build" -DCMAKE_INSTALL_PREFIX="$prefix" -DMINTOW_BUILD_TESTS=OFF \
        -DMINTOW_BUILD_EXAMPLES=OFF -DMINTOW_WARNINGS_AS_ERRORS="$werror" "$@" >"$work/configure.log" 2>&1 ||
        { cat "$work/configure.log" >&2; exit 1; }
    "$cmake" --build "$build" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }
    rm -rf "$work/stage"
    DESTDIR=$work/stage "$cmake" --install "$build" >"$work/install.log" 2>&1 ||
        { cat "$work/install.log" >&2; exit 1; }
    pc=$(find "$work/stage" -name mintow.pc)
    dirname "$pc"
}

# A /usr install: the staged file is the one the package ships, and pkg-config drops
# -I/usr/include and -L/usr/lib/<multiarch> from it as the system's own.
pcdir=$(stage /usr)
check "/usr: pkg-config --cflags --libs" "-lMintow" "$(flags "$pcdir")"
check "/usr: prefix" "prefix=/usr" "$(grep '^prefix=' "$pcdir/mintow.pc")"

# Absolute install directories stand as given, not appended to the prefix.
pcdir=$(stage /opt/mintow -DCMAKE_INSTALL_LIBDIR=/opt/mintow-lib/lib64 \
    -DCMAKE_INSTALL_INCLUDEDIR=/opt/mintow-include)
check "absolute: libdir" /opt/mintow-lib/lib64 \
    "$(PKG_CONFIG_LIBDIR=$pcdir pkg-config --variable=libdir mintow)"
check "absolute: pkg-config --cflags --libs" "-I/opt/mintow-include -L/opt/mintow-lib/lib64 -lMintow" \
    "$(flags "$pcdir")"

# Relocation: --define-prefix takes the prefix from where the file lies.
pcdir=$(stage /opt/mintow -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_INCLUDEDIR=include)
mv "$work/stage/opt/mintow" "$work/moved"
# pkg-config escapes blanks in what it prints; the shell's parsing undoes that.
libdir=
eval "libdir=$(PKG_CONFIG_LIBDIR=$work/moved/lib/pkgconfig \
    pkg-config --define-prefix --variable=libdir mintow)"
check "relocated: libdir" "$work/moved/lib" "$libdir"

[ "$status" -eq 0 ] && echo "mintow.pc: system flags filtered, absolute and relocated dirs right"
exit "$status"
