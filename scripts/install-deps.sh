#!/usr/bin/env bash
# Installs every build, test and run dependency from Debian packages.
# Safe to run again; needs root or sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  libcurl4-openssl-dev openssl ca-certificates
  libsqlite3-dev sqlite3 libinih-dev libzip-dev
  libcpp-httplib-dev libssl-dev nlohmann-json3-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev llvm-14
  fonts-ipafont-gothic xvfb xauth
  dbus time help2man
)

cd "$(dirname "$0")/.."
source scripts/apt_packages.sh
install_missing_packages "${packages[@]}"
