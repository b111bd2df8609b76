#!/usr/bin/env bash
# find_large_files_cmd listing every large file of a generated home, beside find(1) over the same
# folders, in one run: the whole call's time and its peak memory per listed file, as ratios.
#
#   bench/large_files.sh [BUILD_DIR] [FILES]     (defaults: build, 200000; RUNS=5 rounds)
#
# With BASELINE=DIR (a build of an earlier commit) its whole call is measured beside this one and
# its answer compared with this one's byte for byte. Peak memory comes from /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
build=${1:-build}
files=${2:-200000}
runs=${RUNS:-5}
program=$build/brivantor
[ -x "$program" ] || { echo "build first: $program" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 2; }

home=$(mktemp -d "${BENCH_DIR:-$PWD}/large-files-bench.XXXXXX")
trap 'rm -rf "$home"' EXIT
echo "generating $files sparse large files (and half as many small ones) under $home"
python3 - "$home" "$files" <<'PY'
import os, sys
home, total = sys.argv[1], int(sys.argv[2])
per_folder = 100
awkward = ["q\"uote", "caf\u00e9".encode().decode(), "tab\there"]
for i in range(total):
    if i % per_folder == 0:
        f = i // per_folder
        here = os.path.join(home, f"a{f % 10}", f"b{f // 10 % 10}", f"c{f // 100}")
        os.makedirs(here, exist_ok=True)
    name = f"disk{i}.img" if i % 1000 else f"{awkward[i // 1000 % 3]}{i}.iso"
    fd = os.open(os.path.join(here, name), os.O_CREAT | os.O_WRONLY, 0o644)
    os.ftruncate(fd, 100_000_001 + (i * 7919) % 900_000_000)
    os.close(fd)
    if i % 2 == 0:
        os.close(os.open(os.path.join(here, f"note{i}.txt"), os.O_CREAT | os.O_WRONLY, 0o644))
PY
export HOME=$home

this_call() { "$program" call find_large_files_cmd "{\"limit\":$files}"; }
baseline_call() { "$BASELINE/brivantor" call find_large_files_cmd "{\"limit\":$files}"; }
find_side() { find "$home" -maxdepth 4 -type f -size +100000000c -printf '%p\t%s\t%T@\n'; }
sides=(find_side this_call)
[ -n "${BASELINE:-}" ] && sides+=(baseline_call)

find_side >/dev/null  # warm the page cache for every side alike
listed=$(this_call 2>/dev/null | python3 -c 'import json,sys; print(len(json.load(sys.stdin)))')
found=$(find_side | wc -l)
medians=$(medians_in_turn "$runs" "${sides[@]}")
median_of() { sed -n "s/^$1 //p" <<<"$medians" | xargs printf '%.3f'; }
empty_peak=$(peak_rss_kb "$program" call find_large_files_cmd '{"limit":0}')  # the fixed cost
this_peak=$(peak_rss_kb "$program" call find_large_files_cmd "{\"limit\":$files}")
find_peak=$(peak_rss_kb find "$home" -maxdepth 4 -type f -size +100000000c -printf '%p\t%s\t%T@\n')
per_file() { python3 -c "print(f'{$1 * 1024 / $listed:.0f}')"; }
ratio2() { python3 -c "print(f'{$1 / $2:.2f}x')"; }

echo
echo "find_large_files_cmd: $listed files listed, $found lines from find (median of $runs, in turn)"
printf '%-46s %10s %10s %8s\n' "figure" "brivantor" "find" "ratio"
printf '%-46s %9ss %9ss %8s\n' "whole call" "$(median_of this_call)" "$(median_of find_side)" \
  "$(ratio2 "$(median_of this_call)" "$(median_of find_side)")"
printf '%-46s %7sKiB %7sKiB %8s\n' "peak RSS, whole call" "$this_peak" "$find_peak" "$(ratio2 "$this_peak" "$find_peak")"
echo "peak RSS per listed file: $(per_file "$this_peak") bytes, above an empty list ($empty_peak KiB) $(per_file "$((this_peak - empty_peak))") bytes"
if [ -n "${BASELINE:-}" ]; then
  baseline_peak=$(peak_rss_kb "$BASELINE/brivantor" call find_large_files_cmd "{\"limit\":$files}")
  baseline_empty=$(peak_rss_kb "$BASELINE/brivantor" call find_large_files_cmd '{"limit":0}')
  cmp -s <(this_call 2>/dev/null) <(baseline_call 2>/dev/null) && same="same answer" || same="ANSWERS DIFFER"
  printf '%-46s %9ss %9ss %8s\n' "whole call, baseline build (vs find)" "$(median_of baseline_call)" \
    "$(median_of find_side)" "$(ratio2 "$(median_of baseline_call)" "$(median_of find_side)")"
  printf '%-46s %9ss %9ss %8s\n' "whole call, this build vs baseline" "$(median_of this_call)" \
    "$(median_of baseline_call)" "$(ratio2 "$(median_of this_call)" "$(median_of baseline_call)")"
  printf '%-46s %7sKiB %7sKiB %8s\n' "peak RSS, this build vs baseline" "$this_peak" "$baseline_peak" \
    "$(ratio2 "$this_peak" "$baseline_peak")"
  echo "baseline peak RSS per listed file: $(per_file "$baseline_peak") bytes, above an empty list $(per_file "$((baseline_peak - baseline_empty))") bytes; $same"
fi
