#!/usr/bin/env bash
# Unpacks the Windows zip (scripts/build-windows.sh) into an empty folder, as a new user would,
# and starts velmora.exe under Wine on a virtual display with a list of a Japanese name: its
# window must appear with its title, and a second copy must end at once without a window while
# the first runs. Needs the zip; installs Xvfb and Wine when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/apt_packages.sh
install_missing_packages xvfb xauth x11-utils wine wine64 >/dev/null

zip=$(ls build/windows/velmora-*-win64.zip 2>/dev/null | tail -n1)
if [ -z "$zip" ]; then
  echo "test-windows-window: no build/windows/velmora-*-win64.zip; run scripts/build-windows.sh" >&2
  exit 1
fi
work=$(mktemp -d)
xvfb_pid=
first_pid=
# A Wine prefix of this run's own, so that nothing of it outlives the check.
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  [ -n "$first_pid" ] && kill "$first_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

(cd "$work" && cmake -E tar xf "$OLDPWD/$zip")
folder=$(ls -d "$work"/velmora-*-win64)
printf '\x89\xEF\x8E\xD0\x96\xBC,\x8F\x5A\x8F\x8A\r\n\x8D\x91\x90\xC5\x92\xA1,\x93\x8C\x8B\x9E\x93\x73\r\n' \
  >"$folder/取引先一覧.csv"  # 会社名,住所 / 国税庁,東京都 in Shift-JIS

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
wineboot --init >/dev/null 2>&1 || true

window_title() { xwininfo -root -tree 2>/dev/null | grep -o '"Velmoraソフト[^"]*"' | head -n1 || true; }

(cd "$folder" && exec wine velmora.exe 取引先一覧.csv) >/dev/null 2>&1 &
first_pid=$!
title=
for _ in $(seq 120); do
  title=$(window_title)
  [ -n "$title" ] && break
  sleep 0.5
done
if [ -z "$title" ]; then
  echo "test-windows-window: velmora.exe showed no window titled Velmoraソフト" >&2
  exit 1
fi
echo "test-windows-window: velmora.exe opened its window: $title"
# A list it could not open would be told in a message box titled "Error - Velmoraソフト".
sleep 5
if xwininfo -root -tree 2>/dev/null | grep -qE '"Error( - [^"]*)?"'; then
  echo "test-windows-window: velmora.exe could not open 取引先一覧.csv" >&2
  exit 1
fi
echo "test-windows-window: velmora.exe opened 取引先一覧.csv given at start-up"

# The second copy must leave at once, with status 1, while the first is still there.
set +e
(cd "$folder" && timeout 60 wine velmora.exe) >/dev/null 2>&1
second=$?
set -e
if [ "$second" -ne 1 ] || ! kill -0 "$first_pid" 2>/dev/null; then
  echo "test-windows-window: a second velmora.exe was not refused (status $second)" >&2
  exit 1
fi
echo "test-windows-window: a second velmora.exe was refused while the first ran"
