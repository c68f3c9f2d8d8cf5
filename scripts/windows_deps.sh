# Sourced by the Windows scripts: builds the Windows libraries Velmora needs from Debian's own
# source packages with mingw-w64, each into a folder of the cache named by its version, reused
# while that folder is complete. Needs Debian's packages (installed here) and the Debian archive;
# nothing comes from anywhere else.
#
# After windows_deps_core (and windows_deps_qt), windows_prefixes holds the installed folders.

windows_cache=${VELMORA_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora/windows}
# Raised when a recipe below changes, so that the cache builds it again.
windows_recipe=1
windows_prefixes=()
windows_mingw=x86_64-w64-mingw32
windows_toolchain=$PWD/cmake/mingw-w64-x86_64.cmake

windows_tools() {
  source scripts/apt_packages.sh
  install_missing_packages g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
    libz-mingw-w64-dev wine wine64 dpkg-dev tcl cmake ninja-build pkg-config xz-utils
}

# apt with a list of its own: the system's sources stay as they are.
windows_apt() {
  local dir=$windows_cache/apt
  "apt-get" -q -o Dir::Etc::SourceList="$dir/sources.list" -o Dir::Etc::SourceParts=/nonexistent \
    -o Dir::State::Lists="$dir/lists" -o Dir::Cache="$dir/cache" -o Debug::NoLocking=1 \
    -o APT::Sandbox::User="$(id -un)" "$@"
}

# The source archive of the Debian archive the system installs from.
windows_archive() {
  local uri
  uri=$(grep -hsE '^(URIs:|deb )' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list |
    grep -v -- '-security' | grep -oE 'https?://[^ ]+' | head -n1)
  echo "${uri:-http://deb.debian.org/debian}"
}

# Unpacks Debian's source package $1 (with Debian's patches) and prints its folder.
windows_source() {
  local package=$1 dir=$windows_cache/apt
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$windows_cache/sources"
  if [ ! -s "$dir/sources.list" ]; then
    local suite
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    echo "deb-src $(windows_archive) $suite main" >"$dir/sources.list"
    windows_apt update >&2
  fi
  local tree=$windows_cache/sources/$package
  if [ ! -f "$tree/.unpacked" ]; then
    rm -rf "$tree" "$windows_cache/sources/download"
    mkdir -p "$windows_cache/sources/download"
    (cd "$windows_cache/sources/download" && windows_apt source --download-only "$package" >&2)
    dpkg-source -x --no-check "$windows_cache"/sources/download/*.dsc "$tree" >&2
    rm -rf "$windows_cache/sources/download"
    touch "$tree/.unpacked"
  fi
  echo "$tree"
}

windows_sqlite() {
  local prefix=$windows_cache/sqlite-3.40.1-$windows_recipe
  if [ ! -f "$prefix/.complete" ]; then
    echo "Building SQLite for Windows" >&2
    local tree
    tree=$(windows_source sqlite3)
    rm -rf "$prefix" "$tree/.velmora-build"
    mkdir -p "$tree/.velmora-build" "$prefix/include" "$prefix/lib"
    # The amalgamation is generated on this machine (it needs tclsh), then cross-compiled.
    (cd "$tree/.velmora-build" && ../configure --quiet >/dev/null && make -s sqlite3.c >/dev/null)
    "$windows_mingw-gcc-posix" -O2 -c "$tree/.velmora-build/sqlite3.c" -o "$prefix/lib/sqlite3.o" \
      -DSQLITE_THREADSAFE=1 -DSQLITE_DEFAULT_FOREIGN_KEYS=0 -DSQLITE_OMIT_LOAD_EXTENSION
    "$windows_mingw-ar" rcs "$prefix/lib/libsqlite3.a" "$prefix/lib/sqlite3.o"
    rm "$prefix/lib/sqlite3.o"
    cp "$tree/.velmora-build/sqlite3.h" "$tree/.velmora-build/sqlite3ext.h" "$prefix/include/"
    touch "$prefix/.complete"
  fi
  windows_prefixes+=("$prefix")
}

# Builds Debian's source package $2 with CMake into the cache folder $1 (named by its version),
# with the options that follow, unless a complete build is there.
windows_cmake_library() {
  local prefix=$windows_cache/$1-$windows_recipe package=$2
  shift 2
  if [ ! -f "$prefix/.complete" ]; then
    echo "Building $package for Windows" >&2
    local tree
    tree=$(windows_source "$package")
    rm -rf "$prefix" "$prefix.build"
    cmake -S "$tree" -B "$prefix.build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >/dev/null
    cmake --build "$prefix.build" >/dev/null
    cmake --install "$prefix.build" >/dev/null
    rm -rf "$prefix.build"
    touch "$prefix/.complete"
  fi
  windows_prefixes+=("$prefix")
}

# Static, http and https only, through Windows' own TLS (Schannel) and certificate store.
windows_curl() {
  windows_cmake_library curl-7.88.1 curl \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DHTTP_ONLY=ON \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF \
    -DUSE_NGHTTP2=OFF -DCURL_ZLIB=OFF -DCURL_DISABLE_LDAP=ON -DCURL_CA_BUNDLE=none \
    -DCURL_CA_PATH=none -DENABLE_MANUAL=OFF
}

# A DLL beside zlib1.dll (Debian's mingw-w64 zlib), with no encryption or other compressions.
windows_libzip() {
  windows_cmake_library libzip-1.7.3 libzip \
    -DBUILD_SHARED_LIBS=ON -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_DOC=OFF
}

# inih for Windows from the copy inside Debian's ucx source package (Debian's own libinih
# source is not in every mirror), with the parse options the settings file needs fixed at
# compile time; Debian's Linux build takes them at run time.
windows_inih() {
  local prefix=$windows_cache/inih-ucx-1.13.1-$windows_recipe
  if [ ! -f "$prefix/.complete" ]; then
    echo "Building inih for Windows" >&2
    local tree options
    tree=$(windows_source ucx)
    rm -rf "$prefix"
    mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$prefix/share/licenses/inih"
    options="-DINI_ALLOW_MULTILINE=0 -DINI_ALLOW_INLINE_COMMENTS=0 -DINI_ALLOW_NO_VALUE=1"
    options+=" -DINI_USE_STACK=0 -DINI_ALLOW_REALLOC=1 -DINI_MAX_LINE=1048576"
    # shellcheck disable=SC2086
    "$windows_mingw-gcc-posix" -O2 $options -c "$tree/src/ucs/config/ini.c" -o "$prefix/lib/ini.o"
    "$windows_mingw-ar" rcs "$prefix/lib/libinih.a" "$prefix/lib/ini.o"
    rm "$prefix/lib/ini.o"
    cp "$tree/src/ucs/config/ini.h" "$prefix/include/"
    # The licence notice heads the source file.
    sed -n '1,/\*\//p' "$tree/src/ucs/config/ini.c" >"$prefix/share/licenses/inih/NOTICE"
    {
      echo "prefix=$prefix"
      echo "Name: inih"
      echo "Description: inih with the parse options of Velmora's settings file"
      echo "Version: ucx-1.13.1"
      echo "Cflags: -I\${prefix}/include $options"
      echo "Libs: -L\${prefix}/lib -linih"
    } >"$prefix/lib/pkgconfig/inih.pc"
    touch "$prefix/.complete"
  fi
  windows_prefixes+=("$prefix")
}

# What the core and the CLI link.
windows_deps_core() {
  windows_tools
  windows_sqlite
  windows_curl
  windows_libzip
  windows_inih
}

# Qt for the window: shared, Widgets with the windows platform and style plugins, built with
# this machine's own Qt tools (moc, rcc, uic), which are the same version.
windows_deps_qt() {
  install_missing_packages qt6-base-dev qt6-base-dev-tools
  [ -f "$windows_cache/qt-6.4.2-$windows_recipe/.complete" ] ||
    echo "Qt's first build takes about 15 minutes on two cores" >&2
  windows_cmake_library qt-6.4.2 qt6-base \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF \
    -DINPUT_opengl=no -DFEATURE_printsupport=OFF -DFEATURE_testlib=OFF -DFEATURE_xml=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_vulkan=OFF -DFEATURE_tabletevent=OFF
}
