#!/usr/bin/env bash
# Builds Velmora for 64-bit Windows on this Debian machine and packs
# build/windows/velmora-<version>-win64.zip: velmora.exe, velmora-cli.exe, the Qt and MinGW
# DLLs with Qt's windows platform and style plugins, db/vlm_data.db, a README and the licences.
# The Windows libraries (SQLite, curl, libzip, inih, Qt) are built from Debian's source packages
# into ~/.cache/velmora/windows and reused; Qt's first build takes about 15 minutes on two cores.
# Installs what is missing (needs root or sudo for that); run from anywhere.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/windows_deps.sh
windows_deps_core
windows_deps_qt
VELMORA_WINDOWS_PREFIXES=$(IFS=';' && echo "${windows_prefixes[*]}")
export VELMORA_WINDOWS_PREFIXES

cmake --preset windows-cross >/dev/null
cmake --build --preset windows-cross

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows-cross/CMakeCache.txt)
name=velmora-$version-win64
stage=build/windows/$name
rm -rf "$stage" "build/windows/$name.zip"
mkdir -p "$stage"
cmake --install build/windows-cross --prefix "$stage" --strip >/dev/null
# The libraries' debug information would triple the download.
find "$stage" -name '*.dll' -exec "$windows_mingw-strip" --strip-unneeded {} +
cp packaging/windows/README.txt "$stage/README.txt"

# The licences: Velmora's own, then each library's from its source or Debian's copyright file.
licenses=$stage/licenses
mkdir -p "$licenses"
cp packaging/copyright "$licenses/velmora.txt"
cp "$(windows_source qt6-base)/LICENSES/LGPL-3.0-only.txt" "$licenses/qt-LGPL-3.0.txt"
cp "$(windows_source curl)/COPYING" "$licenses/curl.txt"
cp "$(windows_source libzip)/LICENSE" "$licenses/libzip.txt"
cp "$(windows_source sqlite3)/debian/copyright" "$licenses/sqlite.txt"
cp "$windows_cache"/inih-ucx-1.13.1-"$windows_recipe"/share/licenses/inih/NOTICE "$licenses/inih.txt"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$licenses/zlib.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$licenses/mingw-w64.txt" 2>/dev/null || true
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$licenses/gcc-runtime.txt" 2>/dev/null || true

(cd build/windows && cmake -E tar cf "$name.zip" --format=zip "$name")
echo "build-windows: build/windows/$name.zip ($(du -h "build/windows/$name.zip" | cut -f1))"
