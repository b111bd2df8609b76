#!/usr/bin/env bash
# analyze_disk_advanced_cmd over a generated folder whose files have as many extensions as
# files, beside find(1) over the same folder, in one run: the whole call's time and its peak
# memory per listed entry (extensions and folders of the answer), as ratios.
#
#   bench/disk_analysis.sh [BUILD_DIR] [FILES]     (defaults: build, 200000; RUNS=5 rounds)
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

root=$(mktemp -d "${BENCH_DIR:-$PWD}/disk-analysis-bench.XXXXXX")
trap 'rm -rf "$root"' EXIT
echo "generating $files files of distinct extensions and 60 folders of 10+ MiB under $root"
python3 - "$root" "$files" <<'PY'
import os, sys
root, total = sys.argv[1], int(sys.argv[2])
awkward = ["Q\"t", "caf\u00e9", "tab\tx"]
for i in range(total):
    extension = f"x{i:x}" if i % 1000 else f"{awkward[i // 1000 % 3]}{i}"
    os.close(os.open(os.path.join(root, f"f{i}.{extension}"), os.O_CREAT | os.O_WRONLY, 0o644))
for f in range(60):
    here = os.path.join(root, f"folder{f}")
    os.makedirs(here)
    with open(os.path.join(here, "big.bin"), "w") as big:
        big.truncate(11 * 1024 * 1024 + f)
    for i in range(20):
        open(os.path.join(here, f"small{i}.txt"), "w").close()
PY
args="{\"rootPath\":\"$root\"}"
empty_args="{\"rootPath\":\"$root/folder0\"}"

this_call() { "$program" call analyze_disk_advanced_cmd "$args"; }
baseline_call() { "$BASELINE/brivantor" call analyze_disk_advanced_cmd "$args"; }
find_side() { find "$root" -printf '%p\t%s\n'; }
sides=(find_side this_call)
[ -n "${BASELINE:-}" ] && sides+=(baseline_call)

find_side >/dev/null  # warm the page cache for every side alike
listed=$(this_call 2>/dev/null | python3 -c 'import json,sys
a = json.load(sys.stdin)
print(len(a["file_type_distribution"]) + len(a["largest_folders"]))')
found=$(find_side | wc -l)
medians=$(medians_in_turn "$runs" "${sides[@]}")
median_of() { sed -n "s/^$1 //p" <<<"$medians" | xargs printf '%.3f'; }
# The fixed cost: the same call on one small folder.
empty_peak=$(peak_rss_kb "$program" call analyze_disk_advanced_cmd "$empty_args")
this_peak=$(peak_rss_kb "$program" call analyze_disk_advanced_cmd "$args")
find_peak=$(peak_rss_kb find "$root" -printf '%p\t%s\n')
per_entry() { python3 -c "print(f'{$1 * 1024 / $listed:.0f}')"; }
ratio2() { python3 -c "print(f'{$1 / $2:.2f}x')"; }

echo
echo "analyze_disk_advanced_cmd: $listed entries listed, $found lines from find (median of $runs, in turn)"
printf '%-46s %10s %10s %8s\n' "figure" "brivantor" "find" "ratio"
printf '%-46s %9ss %9ss %8s\n' "whole call" "$(median_of this_call)" "$(median_of find_side)" \
  "$(ratio2 "$(median_of this_call)" "$(median_of find_side)")"
printf '%-46s %7sKiB %7sKiB %8s\n' "peak RSS, whole call" "$this_peak" "$find_peak" "$(ratio2 "$this_peak" "$find_peak")"
echo "peak RSS per listed entry: $(per_entry "$this_peak") bytes, above a small folder ($empty_peak KiB) $(per_entry "$((this_peak - empty_peak))") bytes"
if [ -n "${BASELINE:-}" ]; then
  baseline_peak=$(peak_rss_kb "$BASELINE/brivantor" call analyze_disk_advanced_cmd "$args")
  baseline_empty=$(peak_rss_kb "$BASELINE/brivantor" call analyze_disk_advanced_cmd "$empty_args")
  # Free space may move between the two calls: the volume figures are left out of the comparison.
  strip() { sed -E 's/^\{"total_space":[0-9]+,"used_space":[0-9]+,"free_space":[0-9]+,"usage_percentage":[^,]+,//'; }
  cmp -s <(this_call 2>/dev/null | strip) <(baseline_call 2>/dev/null | strip) && same="same answer" || same="ANSWERS DIFFER"
  printf '%-46s %9ss %9ss %8s\n' "whole call, baseline build (vs find)" "$(median_of baseline_call)" \
    "$(median_of find_side)" "$(ratio2 "$(median_of baseline_call)" "$(median_of find_side)")"
  printf '%-46s %9ss %9ss %8s\n' "whole call, this build vs baseline" "$(median_of this_call)" \
    "$(median_of baseline_call)" "$(ratio2 "$(median_of this_call)" "$(median_of baseline_call)")"
  printf '%-46s %7sKiB %7sKiB %8s\n' "peak RSS, this build vs baseline" "$this_peak" "$baseline_peak" \
    "$(ratio2 "$this_peak" "$baseline_peak")"
  echo "baseline peak RSS per listed entry: $(per_entry "$baseline_peak") bytes, above a small folder $(per_entry "$((baseline_peak - baseline_empty))") bytes; $same (volume figures aside)"
fi
