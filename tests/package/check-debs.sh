#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks the .deb files of the package workflow: the runtime package holds the library, its
# SONAME link and the licence and nothing else; the development package depends on exactly that
# runtime and holds neither the versioned library nor its SONAME link.
#   sh tests/package/check-debs.sh <build tree of the package preset>
set -eu
dir=$1/packages
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$1/CPackConfig.cmake")
set -- "$dir"/libmintow1_"$version"-1_*.deb
runtime=$1
set -- "$dir"/libmintow-dev_"$version"-1_*.deb
dev=$1
fail() { echo "check-debs: $*" >&2; exit 1; }
files() { dpkg-deb --fsys-tarfile "$1" | tar -t | grep -v '/$'; }

unexpected=$(files "$runtime" | grep -Ev \
    '^\./usr/lib/[^/]+/libMintow\.so\.1(\.0\.0\.1)?$|^\./usr/share/doc/(mintow/LICENSE|libmintow1/(copyright|changelog\.Debian\.gz))$' ||
    true)
unexpected=$(echo "$unexpected" | head -n 3)
[ -z "$unexpected" ] || fail "$runtime holds more than the library and its licence: $unexpected"
[ "$(files "$runtime" | grep -c 'libMintow\.so\.1')" = 2 ] || fail "$runtime lacks the library"

depends=$(dpkg-deb -f "$dev" Depends)
[ "$depends" = "libmintow1 (= ${version}-1)" ] || fail "$dev depends on '$depends'"
files "$dev" | grep -q 'libMintow\.so\.1' && fail "$dev holds the runtime's library"
for wanted in '/usr/include/Mintow/BaseArray\.h$' '/usr/lib/[^/]+/libMintow\.so$' \
    '/cmake/Mintow/MintowConfig\.cmake$' '/pkgconfig/mintow\.pc$' \
    '/usr/share/doc/mintow/(CHANGELOG|README)\.md$'; do
    [ "$(files "$dev" | grep -Ec "$wanted")" -ge 1 ] || fail "$dev lacks $wanted"
done
echo "check-debs: libmintow1 and libmintow-dev $version-1 hold what they should"
