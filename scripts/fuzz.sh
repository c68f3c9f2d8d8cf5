#!/usr/bin/env bash
# Installs what is missing, builds the fuzz preset and runs every libFuzzer target for SECONDS
# (default 30) on a copy of its seed corpus in build/fuzz. Exits 1 when a target crashed or a
# sanitizer spoke; the input that did it is kept in build/fuzz/fuzz-artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

scripts/install-deps.sh
cmake --preset fuzz
cmake --build --preset fuzz -j2

build=build/fuzz
# Longest input per target; a list file may pass the reader's 64 KiB block.
declare -A max_len=(
  [list_split]=4096
  [list_reader]=131072
  [tag_strip_cell_text]=16384
  [page_scans]=65536
  [address_split]=512
  [download_reader]=65536
  [invoice_reader]=65536
  [settings_file]=4096
)
# Readable stacks need llvm-symbolizer, which Debian keeps off the PATH.
symbolizer_dir=/usr/lib/llvm-14/bin
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

failed=()
for target in list_split list_reader tag_strip_cell_text page_scans address_split download_reader \
  invoice_reader settings_file; do
  corpus=$build/fuzz-corpus/$target
  artifacts=$build/fuzz-artifacts/$target
  log=$build/fuzz-logs/$target.log
  # Inputs found by earlier runs stay; the seeds are copied over them.
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  cp -R "tests/fuzz/corpus/$target/." "$corpus/"
  status=0
  PATH="$symbolizer_dir:$PATH" "$build/velmora_fuzz_$target" "$corpus" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="${max_len[$target]}" \
    -artifact_prefix="$artifacts/" -print_final_stats=1 >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$last")
  if [ "$status" -eq 0 ]; then
    echo "fuzz $target: ok, ${runs:-?} runs in ${seconds} s, coverage ${cov:-?}, corpus ${corp:-?} inputs"
  else
    failed+=("$target")
    reproducer=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
    echo "fuzz $target: FAILED (exit $status), input ${reproducer:-none saved}, log $log"
    sed -n '/^==[0-9]*==ERROR\|runtime error\|fuzz invariant broken\|^SUMMARY/,$p' "$log" | head -n 60 >&2
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${#failed[@]} target(s) failed: ${failed[*]}" >&2
  exit 1
fi
