#!/usr/bin/env bash
# Compiles every Windows-only source file with mingw-w64 against this machine's Qt 6 headers:
# no Linux build compiles them, so without this a break there stays hidden until someone builds
# on Windows. Syntax and types only; nothing is linked. Prints one line when every file compiles;
# otherwise each failing file with the compiler's messages, and exits 1. Installs what is
# missing; needs root or sudo for that.
set -euo pipefail
cd "$(dirname "$0")/.."

compiler=x86_64-w64-mingw32-g++-posix
source scripts/apt_packages.sh
install_missing_packages g++-mingw-w64-x86-64-posix qt6-base-dev pkg-config >/dev/null

# Found rather than listed, so that a new Windows file is checked without anyone remembering to.
# The core's and the CLI's are left to scripts/test-windows.sh, which builds and runs them.
mapfile -t files < <(
  {
    find src -path '*/platform/win/*' -name '*.cpp'
    grep -rlE --include='*.cpp' '_WIN32|Q_OS_WIN|<windows\.h>' src
  } | grep -vE '^src/(common|platform|text|list|area|matching|texts|lookup|site|register|engine|cli)/' | sort -u
)
if [ ${#files[@]} -eq 0 ]; then
  echo "check-windows: no Windows-only source found under src/; has the layout changed?" >&2
  exit 1
fi

# Debian's headers carry Linux's qconfig.h, good enough for type checking: the Windows parts of
# Qt's public headers key on Q_OS_WIN, which follows the compiler's own _WIN32.
qt=$(pkg-config --variable=includedir Qt6Core)
# As the Qt6::Widgets target and the Windows build define them. Qt's headers are system headers
# so that their warnings stay out; ours are errors, since no other build would ever show them.
flags=(
  -std=c++20 -fsyntax-only -Wall -Wextra -Werror
  -DUNICODE -D_UNICODE -DQT_CORE_LIB -DQT_GUI_LIB -DQT_WIDGETS_LIB
  -isystem "$qt" -isystem "$qt/QtCore" -isystem "$qt/QtGui" -isystem "$qt/QtWidgets"
  -Isrc
)

failed=()
for file in "${files[@]}"; do
  extra=()
  # The definitions of the file's own CMake target (src/gui/CMakeLists.txt).
  case $file in src/gui/*) extra=(-DNOMINMAX) ;; esac
  if ! output=$("$compiler" "${flags[@]}" "${extra[@]}" "$file" 2>&1); then
    failed+=("$file")
    echo "check-windows: $file does not compile for Windows:" >&2
    echo "$output" >&2
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "check-windows: ${#failed[@]} of ${#files[@]} Windows-only file(s) failed: ${failed[*]}" >&2
  exit 1
fi
echo "check-windows: ${#files[@]} Windows-only files compile with $compiler"
