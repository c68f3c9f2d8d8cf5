#!/usr/bin/env bash
# Wall time of a velmora-cli run of 50 number-only rows against the local site simulator at
# --wait 1, against the pauses alone (50 x 300 ms). The warm-up request is part of the run.
# Prints the ratio; the aim is below 1.05. Usage: bench/detail_run_ratio.sh [build/default]
set -euo pipefail
build=${1:-build/default}
here=$(cd -- "$(dirname -- "$0")" && pwd)
corpus="$here/../tools/site-sim/sample_corpus.csv"
rows=50
work=$(mktemp -d)
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$build/velmora-site-sim" --corpus "$corpus" --port 0 --lifetime 600 \
  --log "$work/requests.jsonl" >"$work/sim.out" 2>/dev/null &
sim_pid=$!
for _ in $(seq 100); do
  grep -q '^port=' "$work/sim.out" 2>/dev/null && break
  sleep 0.05
done
port=$(sed -n 's/^port=//p' "$work/sim.out")
[ -n "$port" ] || { echo "the simulator did not start" >&2; exit 1; }

# The corpus's numbers in turn, as many rounds as it takes, one column, Shift-JIS header.
python3 - "$corpus" "$work/list.csv" "$rows" <<'PY'
import csv, sys
corpus, path, rows = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(corpus, encoding="utf-8") as f:
    numbers = [r[0] for r in list(csv.reader(f))[1:] if r]
with open(path, "wb") as out:
    out.write("法人番号\r\n".encode("cp932"))
    for i in range(rows):
        out.write(f"{numbers[i % len(numbers)]}\r\n".encode("cp932"))
PY

mkdir -p "$work/db"
cp "$build/db/vlm_data.db" "$work/db/"
start=$(date +%s.%N)
"$build/velmora-cli" --list "$work/list.csv" --output "$work/out.csv" --number-column 0 \
  --wait 1 --site "http://127.0.0.1:$port/" --data-dir "$work/db" 2>"$work/cli.err"
end=$(date +%s.%N)

written=$(($(wc -l <"$work/out.csv") - 1))
named=$(grep -c 'henkorireki' "$work/out.csv" || true)
requests=$(wc -l <"$work/requests.jsonl")
python3 - "$start" "$end" "$rows" "$written" "$named" "$requests" <<'PY'
import sys
start, end = float(sys.argv[1]), float(sys.argv[2])
rows, written, named, requests = map(int, sys.argv[3:])
total = end - start
pauses = rows * 0.3
print(f"rows: {rows}, written: {written}, with a detail page: {named}, site requests: {requests}")
print(f"wall time: {total:.3f} s, pauses alone: {pauses:.1f} s, overhead per row: {(total - pauses) / rows * 1000:.1f} ms")
print(f"ratio: {total / pauses:.4f} (aim < 1.05)")
PY
