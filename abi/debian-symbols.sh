#!/bin/sh
# SPDX-License-Identifier: MIT
# The Debian symbols file of a built library (debian/libmintow1.symbols): every exported name in
# dpkg-gensymbols' (c++) form, demangled as abi/symbols.txt holds it, so that the file reads the
# same on every architecture and a C1/C2 alias pair is one line. Each name keeps the version
# recorded for it in the current file, the version that brought it; a new name gets VERSION.
#   debian-symbols.sh LIBRARY VERSION [CURRENT FILE]
set -eu
lib=$1 version=$2 current=${3:-/dev/null}
[ -e "$current" ] || current=/dev/null
soname=$(readelf -dW "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]$/\1/p')
package=$(echo "$soname" | sed 's/^lib\(.*\)\.so\.\(.*\)$/lib\1\2/' | tr 'A-Z' 'a-z')
echo "$soname $package #MINVER#"
echo "* Build-Depends-Package: ${package%[0-9]*}-dev"
sh "$(dirname "$0")/check-exports.sh" --list "$lib" |
    awk -v version="$version" -v current="$current" '
        BEGIN {
            while ((getline line < current) > 0) {
                if (match(line, /^ \(c\+\+\)".*@Base" /)) {
                    name = substr(line, 8, RLENGTH - 14)
                    since[name] = substr(line, RLENGTH + 1)
                }
            }
        }
        { printf " (c++)\"%s@Base\" %s\n", $0, ($0 in since) ? since[$0] : version }'
