#!/usr/bin/env bash
# Whole-process run of velmora-cli over a generated list of 1,000,000 rows with no site work.
# Prints rows per second and peak memory. Usage: bench/cli_million_rows.sh [build/default] [rows]
set -euo pipefail
build=${1:-build/default}
rows=${2:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Shift-JIS rows: a quoted name with brackets, an address, a full-width number, a quoted note and
# an empty last column. The address role goes to that empty column, so every row is split, cleaned
# and written but none needs the site.
python3 - "$work/list.csv" "$rows" <<'PY'
import sys
path, rows = sys.argv[1], int(sys.argv[2])
with open(path, "wb") as out:
    out.write("会社名,住所,法人番号,備考,空\r\n".encode("cp932"))
    for i in range(rows):
        out.write(f'"山田商事(株){i}",東京都千代田区千代田{i % 9 + 1}-1(本社),１２３４５６７８９０１２３,"備考,{i}",\r\n'.encode("cp932"))
PY

mkdir -p "$work/db"
/usr/bin/time -f '%e %M' -o "$work/time.txt" \
  "$build/velmora-cli" --list "$work/list.csv" --output "$work/out.csv" \
  --name-column 0 --address-column 4 --data-dir "$work/db" 2>/dev/null
read -r seconds peak_kib < "$work/time.txt"
lines=$(($(wc -l < "$work/out.csv") - 1))
echo "rows written: $lines (list $(du -h "$work/list.csv" | cut -f1))"
python3 -c "print(f'time: {float(\"$seconds\"):.2f} s, rows/s: {int($lines/max(float(\"$seconds\"),0.001)):,}, peak memory: {int(\"$peak_kib\")/1024:.1f} MiB')"

# For comparison: iconv reading and converting the same list once.
/usr/bin/time -f '%e' -o "$work/iconv.txt" iconv -f CP932 -t UTF-8 "$work/list.csv" >/dev/null
echo "iconv over the same list: $(cat "$work/iconv.txt") s"
