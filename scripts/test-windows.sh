#!/usr/bin/env bash
# Cross-builds the core, velmora-cli.exe and the unit tests for Windows (mingw-w64, the Windows
# libraries from Debian's source packages, cached), runs the unit tests under Wine, then runs
# velmora-cli.exe under Wine against the site's stand-in on loopback, over http and https, on a
# list with a Japanese file name, and checks that its output is byte for byte the Linux CLI's.
# Installs what is missing (needs root or sudo for that); run from anywhere.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/windows_deps.sh
windows_deps_core
VELMORA_WINDOWS_PREFIXES=$(IFS=';' && echo "${windows_prefixes[*]}")
export VELMORA_WINDOWS_PREFIXES

cmake --preset windows-cross-core >/dev/null
cmake --build --preset windows-cross-core
ctest --preset windows-cross-core

# The Linux programs the Windows one is compared with, and the stand-in it talks to.
[ -f build/default/CMakeCache.txt ] || cmake --preset default >/dev/null
cmake --build --preset default --target velmora-cli velmora-site-sim

work=$(mktemp -d)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

tools/site-sim/make_test_cert.sh "$work/cert"
# Rows by name and area, by number, and one the site does not know.
iconv -f UTF-8 -t CP932 >"$work/取引先一覧.csv" <<'EOF'
会社名,住所,法人番号
国税庁,東京都千代田区霞が関３丁目１－１,
山田商事株式会社,大阪府大阪市北区梅田２丁目４－９,
新山田商事株式会社,東京都千代田区,
,,4010001087461
存在しない株式会社,東京都千代田区,
EOF

# Starts the stand-in (with the extra arguments given) and sets `port`.
start_site() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null || true
  build/default/velmora-site-sim --corpus tools/site-sim/sample_corpus.csv --lifetime 600 "$@" \
    >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 100); do
    port=$(sed -n 's/^port=//p' "$work/sim.out")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "test-windows: the site's stand-in did not start" >&2
  cat "$work/sim.err" >&2
  exit 1
}

failed=0
compare() {
  local scheme=$1 site=$2
  shift 2
  local options=(--list "$work/取引先一覧.csv" --name-column 0 --address-column 1
    --number-column 2 --site "$site" "$@")
  build/default/velmora-cli "${options[@]}" --output "$work/linux-出力.csv" 2>"$work/linux.err"
  (cd build/windows-cross-core && ../../cmake/wine-run.sh ./velmora-cli.exe "${options[@]}" \
    --output "$work/windows-出力.csv") 2>"$work/windows.err"
  if cmp -s "$work/linux-出力.csv" "$work/windows-出力.csv"; then
    echo "test-windows: $scheme: velmora-cli.exe wrote the Linux CLI's bytes" \
      "($(wc -c <"$work/linux-出力.csv") bytes, $(grep -c '' "$work/linux-出力.csv") lines)"
  else
    echo "test-windows: $scheme: velmora-cli.exe wrote other bytes than the Linux CLI" >&2
    diff <(iconv -f CP932 -t UTF-8 "$work/linux-出力.csv") \
      <(iconv -f CP932 -t UTF-8 "$work/windows-出力.csv") >&2 || true
    cat "$work/windows.err" >&2
    failed=1
  fi
}

start_site
compare http "http://127.0.0.1:$port/"

# Ctrl-C (Wine turns SIGINT into the console's CTRL_C_EVENT) stops a run after its current row:
# a whole output, the start of the Linux one, and the line to resume from.
(cd build/windows-cross-core && exec ../../cmake/wine-run.sh ./velmora-cli.exe \
  --list "$work/取引先一覧.csv" --output "$work/stopped-出力.csv" --name-column 0 \
  --address-column 1 --number-column 2 --wait 3 --site "http://127.0.0.1:$port/") \
  2>"$work/stopped.err" &
cli_pid=$!
for _ in $(seq 300); do
  [ "$(cat "$work/stopped-出力.csv" 2>/dev/null | grep -c '' || true)" -ge 2 ] && break
  sleep 0.1
done
pkill -INT -f "velmora-cli.exe --list $work/" || true
set +e
wait "$cli_pid"
status=$?
set -e
lines=$(grep -c '' "$work/stopped-出力.csv")
total=$(grep -c '' "$work/linux-出力.csv")
if [ "$status" -eq 130 ] && [ "$lines" -lt "$total" ] && grep -q -- '--start-row' "$work/stopped.err" &&
  cmp -s "$work/stopped-出力.csv" <(head -n "$lines" "$work/linux-出力.csv"); then
  echo "test-windows: Ctrl-C: velmora-cli.exe stopped after a whole row ($lines of $total lines)"
else
  echo "test-windows: Ctrl-C did not stop velmora-cli.exe after a whole row" \
    "(status $status, $lines of $total lines)" >&2
  cat "$work/stopped.err" >&2
  failed=1
fi

start_site --cert "$work/cert/server.crt" --key "$work/cert/server.key"
# Schannel matches a certificate to a host name, not to an address.
compare https "https://localhost:$port/" --ca-file "$work/cert/ca.crt"
exit $failed
