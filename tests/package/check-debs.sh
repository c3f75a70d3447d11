#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks the .deb files of the package workflow: the runtime package holds the library, its
# SONAME link and its own doc directory (licence and changelogs) and nothing else, and runs no
# maintainer script (the ldconfig trigger does their work); the development package depends on
# exactly that runtime and holds neither the versioned library nor its SONAME link; no package
# keeps documents outside share/doc/<its own name>, and the headers' directory holds headers.
#   sh tests/package/check-debs.sh <build tree of the package preset>
set -eu
dir=$1/packages
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$1/CPackConfig.cmake")
major=${version%%.*}
set -- "$dir"/libmintow"$major"_"$version"-1_*.deb
runtime=$1
set -- "$dir"/libmintow-dev_"$version"-1_*.deb
dev=$1
fail() { echo "check-debs: $*" >&2; exit 1; }
files() { dpkg-deb --fsys-tarfile "$1" | tar -t | grep -v '/$'; }

library="/libMintow\\.so\\.$major(\\.$(echo "${version#*.}" | sed 's/\./\\./g'))?$"
unexpected=$(files "$runtime" | grep -Ev "^\\./usr/lib/[^/]+$library" |
    grep -Ev "^\\./usr/share/doc/libmintow$major/(copyright|changelog\\.gz|changelog\\.Debian\\.gz)\$" |
    grep -Ev "^\\./usr/share/lintian/overrides/libmintow$major\$" ||
    true)
unexpected=$(echo "$unexpected" | head -n 3)
[ -z "$unexpected" ] || fail "$runtime holds more than the library and its licence: $unexpected"
[ "$(files "$runtime" | grep -Ec "$library")" = 2 ] || fail "$runtime lacks the library"
scripts=$(dpkg-deb --ctrl-tarfile "$runtime" | tar -t | grep -E '(pre|post)(inst|rm)$' || true)
[ -z "$scripts" ] || fail "$runtime has maintainer scripts: $scripts"
dpkg-deb --ctrl-tarfile "$runtime" | tar -xO ./triggers | grep -qx 'activate-noawait ldconfig' ||
    fail "$runtime lacks the ldconfig trigger"
for deb in "$dir"/libmintow*_"$version"-1_*.deb; do
    package=$(dpkg-deb -f "$deb" Package)
    misplaced=$(files "$deb" | grep '^\./usr/share/doc/' | grep -v "^\./usr/share/doc/$package/" || true)
    [ -z "$misplaced" ] || fail "$deb has documents outside its doc directory: $misplaced"
    others=$(files "$deb" | grep '^\./usr/include/' | grep -Ev '\.h$' || true)
    [ -z "$others" ] || fail "$deb has more than headers under /usr/include: $others"
done

depends=$(dpkg-deb -f "$dev" Depends)
[ "$depends" = "libmintow$major (= $version-1)" ] || fail "$dev depends on '$depends'"
files "$dev" | grep -Eq "$library" && fail "$dev holds the runtime's library"
for wanted in '/usr/include/Mintow/BaseArray\.h$' '/usr/lib/[^/]+/libMintow\.so$' \
    '/cmake/Mintow/MintowConfig\.cmake$' '/pkgconfig/mintow\.pc$' \
    '/usr/share/doc/libmintow-dev/(changelog|README\.md)\.gz$' '/usr/share/mintow/Mintow\.natvis$'; do
    [ "$(files "$dev" | grep -Ec "$wanted")" -ge 1 ] || fail "$dev lacks $wanted"
done
echo "check-debs: libmintow$major and libmintow-dev $version-1 hold what they should"
