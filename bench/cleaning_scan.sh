#!/usr/bin/env bash
# The cleaning scan and the large-file finder beside find(1) over the same folders, in one run.
#
#   bench/cleaning_scan.sh [BUILD_DIR] [FILES]     (defaults: build, 500000)
#
# With BASELINE=DIR (a build of an earlier commit) its whole call is measured beside this one.
#
# Generates FILES empty files spread over the four cleaning categories in a temporary folder
# (whose own path holds no cleanable word), points TEMP, APPDATA and LOCALAPPDATA at it, and
# prints each figure beside find's with the ratio. Peak memory comes from /usr/bin/time -v
# (Debian package "time").
set -euo pipefail
build=${1:-build}
files=${2:-500000}
program="$build/brivantor"
timer="$build/bench/brivantor_cleaning_bench"
[ -x "$program" ] && [ -x "$timer" ] || { echo "build first: $program, $timer" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 2; }

root=$(mktemp -d "${BENCH_DIR:-$PWD}/cleaning-bench.XXXXXX")
trap 'rm -rf "$root"' EXIT
python3 -c 'import re,sys; sys.exit(re.search(r"(cache|temp|tmp)(?![a-z])", sys.argv[1].lower()) is not None)' "$root" ||
  { echo "bench folder $root holds a cleanable word; set BENCH_DIR" >&2; exit 2; }

export TEMP="$root/AppData/Local/Temp" APPDATA="$root/AppData/Roaming" LOCALAPPDATA="$root/AppData/Local"
browser_cache="$LOCALAPPDATA/Google/Chrome/User Data/Default/Cache"

echo "generating $files files under $root"
python3 - "$root" "$files" <<'PY'
import os, sys
root, total = sys.argv[1], int(sys.argv[2])
quarter = total // 4
per_folder = 100
layouts = [  # (folder, name pattern): one quarter each
    ("AppData/Local/Temp/build{f}", "obj{i}.o"),
    ("AppData/Local/Google/Chrome/User Data/Default/Cache/Cache_Data/d{f}", "f_{i:06x}"),
    ("AppData/Local/Logs/app{f}", "run{i}.log"),
    ("AppData/Roaming/app{f}/GPUCache", "data_{i}"),
]
made = 0
for n, (folder, pattern) in enumerate(layouts):
    count = quarter if n < 3 else total - 3 * quarter
    for i in range(count):
        if i % per_folder == 0:
            here = os.path.join(root, folder.format(f=i // per_folder))
            os.makedirs(here, exist_ok=True)
        os.close(os.open(os.path.join(here, pattern.format(i=i)), os.O_CREAT | os.O_WRONLY, 0o644))
        made += 1
print(f"made {made} files")
PY
# A few large files within reach of the home walk (depth 4 below HOME).
export HOME="$LOCALAPPDATA"
for i in 1 2 3; do truncate -s $((150000000 * i)) "$HOME/Temp/build$i/disk$i.img"; done

# The same folders the scan walks, in its order: temp, browser caches, logs, application data.
folders=("$TEMP" "$browser_cache" "$LOCALAPPDATA/Logs" "$APPDATA" "$LOCALAPPDATA")

seconds_of() { # command... -> wall seconds, output dropped
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  python3 -c "print(f'{$end - $start:.3f}')"
}
best_of_3() {
  local best= t
  for _ in 1 2 3; do
    t=$(seconds_of "$@")
    if [ -z "$best" ] || python3 -c "import sys; sys.exit(not $t < $best)"; then best=$t; fi
  done
  echo "$best"
}
peak_kib() { /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'; }
ratio() { python3 -c "print(f'{$1 / $2:.2f}x')"; }

find_scan() { find "${folders[@]}" -type f -printf '%p\t%s\t%T@\n'; }
find_large() { find "$HOME" -maxdepth 4 -type f -size +100000000c -printf '%p\t%s\t%T@\n'; }
scan_call() { "$program" call scan_for_cleaning_cmd; }
large_call() { "$program" call find_large_files_cmd '{"limit":100}'; }

# Warm the page cache for both sides alike.
find_scan >/dev/null; find_large >/dev/null; "$timer" >/dev/null

# In-process figures: the best of three runs of each.
timer_runs=$(for _ in 1 2 3; do "$timer"; done)
best_field() { sed -n "s/^$1 //p" <<<"$timer_runs" | sort -g | head -1; }
listed=$(best_field listed_files)
walk_only=$(best_field walk_seconds)
scan_only=$(best_field scan_seconds)
serialise=$(best_field serialise_seconds)
tree_serialise=$(best_field tree_serialise_seconds)
tree_peak=$(best_field tree_peak_rss_kib)
same_text=$(best_field same_text)
answer_bytes=$(best_field answer_bytes)
inproc_peak=$(best_field peak_rss_kib)
find_lines=$(find_scan | wc -l)
find_time=$(best_of_3 find_scan)
call_time=$(best_of_3 scan_call)
scan_peak=$(peak_kib "$program" call scan_for_cleaning_cmd)
find_peak=$(peak_kib find "${folders[@]}" -type f -printf '%p\t%s\t%T@\n')
echo
echo "cleaning scan: $listed files listed by the scan, $find_lines lines from find (best of 3 each)"
printf '%-48s %10s %10s %8s\n' "figure" "brivantor" "find" "ratio"
printf '%-48s %9ss %9ss %8s\n' "scan (in-process, answer built)" "$scan_only" "$find_time" "$(ratio "$scan_only" "$find_time")"
printf '%-48s %9ss %9ss %8s\n' "  of which the shared folder walk alone" "$walk_only" "$find_time" "$(ratio "$walk_only" "$find_time")"
printf '%-48s %9ss %9ss %8s\n' "writing the answer ($answer_bytes bytes) vs tree" "$serialise" "$tree_serialise" "$(ratio "$serialise" "$tree_serialise")"
[ "$same_text" = 1 ] || echo "WRITTEN TEXT DIFFERS FROM THE TREE'S TEXT"
printf '%-48s %9ss %9ss %8s\n' "whole call: brivantor call scan_for_cleaning_cmd" "$call_time" "$find_time" "$(ratio "$call_time" "$find_time")"
printf '%-48s %8sKiB %7sKiB\n' "peak RSS, in-process scan + written text" "$inproc_peak" "$find_peak"
printf '%-48s %8sKiB %7sKiB\n' "  then with the former tree and its text" "$tree_peak" "$find_peak"
printf '%-48s %8sKiB %7sKiB %8s\n' "peak RSS, whole call" "$scan_peak" "$find_peak" "$(ratio "$scan_peak" "$find_peak")"
if [ -n "${BASELINE:-}" ]; then
  baseline_call() { "$BASELINE/brivantor" call scan_for_cleaning_cmd; }
  baseline_time=$(best_of_3 baseline_call)
  baseline_peak=$(peak_kib "$BASELINE/brivantor" call scan_for_cleaning_cmd)
  cmp -s <(scan_call 2>/dev/null) <(baseline_call 2>/dev/null) && same="same answer" || same="ANSWERS DIFFER"
  printf '%-48s %9ss %9ss %8s\n' "whole call, baseline build (vs find)" "$baseline_time" "$find_time" "$(ratio "$baseline_time" "$find_time")"
  printf '%-48s %8sKiB %7sKiB %8s\n' "peak RSS, baseline whole call (vs this build)" "$baseline_peak" "$scan_peak" "$(ratio "$baseline_peak" "$scan_peak")"
  python3 -c "print(f'baseline peak RSS per listed file: {$baseline_peak * 1024 / $listed:.0f} bytes; $same')"
fi
python3 -c "print(f'peak RSS per listed file: in-process {$inproc_peak * 1024 / $listed:.0f} bytes, whole call {$scan_peak * 1024 / $listed:.0f} bytes')"

echo
large_time=$(best_of_3 large_call)
find_large_time=$(best_of_3 find_large)
printf '%-44s %9ss %9ss %8s\n' "find_large_files_cmd (limit 100, depth 4)" "$large_time" "$find_large_time" "$(ratio "$large_time" "$find_large_time")"
large_peak=$(peak_kib "$program" call find_large_files_cmd '{"limit":100}')
find_large_peak=$(peak_kib find "$HOME" -maxdepth 4 -type f -size +100000000c -printf '%p\t%s\t%T@\n')
printf '%-44s %8sKiB %7sKiB %8s\n' "peak RSS" "$large_peak" "$find_large_peak" "$(ratio "$large_peak" "$find_large_peak")"
echo "large files found: $(large_call 2>/dev/null | python3 -c 'import json,sys; print(len(json.load(sys.stdin)))') (find: $(find_large | wc -l))"
