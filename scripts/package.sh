#!/usr/bin/env bash
# Installs what is missing, builds the default preset and makes the Debian package
# build/default/velmora_<version>_<arch>.deb, then checks it with lintian and its launcher entry
# and AppStream data with their validators. Exits non-zero on any error they report; warnings
# are printed and left. Needs root or sudo for the packages; never installs the .deb.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

source scripts/apt_packages.sh
install_missing_packages dpkg-dev fakeroot help2man lintian desktop-file-utils appstream

# help2man is looked for at configure time: a tree configured before it was there gets it now.
cmake --preset default
cmake --build --preset default

build=build/default
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/velmora_${version}_$(dpkg --print-architecture).deb
rm -f "$deb"
(cd "$build" && cpack -G DEB)
[ -f "$deb" ] || { echo "package: cpack made no $deb" >&2; exit 1; }

echo "== lintian"
lintian --fail-on error "$deb"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
echo "== desktop-file-validate"
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop
echo "== appstreamcli validate"
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
# The tree as a whole: the metadata's launcher entry and icon are where it says.
appstreamcli validate-tree --no-net "$unpacked"

echo "== $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends Installed-Size
dpkg-deb -c "$deb"
