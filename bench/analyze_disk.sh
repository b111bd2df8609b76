#!/usr/bin/env bash
# analyze_disk_cmd against `find -maxdepth 4 -type f -size +100000000c` on the same generated home,
# side by side in one run, and the program's peak memory at two tree sizes.
#   bench/analyze_disk.sh [runs]      (needs build/brivantor; default 7 runs per side)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
runs=${1:-7}
program=$PWD/build/brivantor
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A home with files down to depth 4 (and some deeper), a few sparse large files among them.
make_home() {
  local home=$1 files_per_folder=$2
  python3 - "$home" "$files_per_folder" <<'PY'
import os, sys
home, per = sys.argv[1], int(sys.argv[2])
count = 0
for a in range(20):
    for b in range(20):
        for c in range(25):
            folder = os.path.join(home, f"a{a}", f"b{b}", f"c{c}")
            os.makedirs(folder)
            for f in range(per):
                open(os.path.join(folder, f"f{f}.dat"), "w").close()
                count += 1
            if (a * 20 + b) % 40 == 0 and c == 0:
                with open(os.path.join(folder, "big.iso"), "w") as big:
                    big.truncate(150_000_000)
print(f"{count} files", file=sys.stderr)
PY
}

for per in 20 40; do
  home=$work/home-$per
  make_home "$home" "$per"
  entries=$(find "$home" | wc -l)
  # Warm the cache for both sides alike.
  HOME=$home "$program" call analyze_disk_cmd >/dev/null 2>&1
  find "$home" -maxdepth 4 -type f -size +100000000c >/dev/null

  ours=$(HOME=$home median_seconds "$runs" "$program" call analyze_disk_cmd)
  theirs=$(median_seconds "$runs" find "$home" -maxdepth 4 -type f -size +100000000c)
  rss=$(HOME=$home peak_rss_kb "$program" call analyze_disk_cmd)
  find_rss=$(peak_rss_kb find "$home" -maxdepth 4 -type f -size +100000000c)
  count=$(HOME=$home "$program" call analyze_disk_cmd 2>/dev/null |
    python3 -c 'import json,sys; print(json.load(sys.stdin)["large_files_count"])')
  found=$(find "$home" -maxdepth 4 -type f -size +100000000c | wc -l)
  echo "entries=$entries large files: ours=$count find=$found"
  echo "  analyze_disk_cmd ${ours}s   find ${theirs}s   ratio ours/find $(ratio "$ours" "$theirs")"
  echo "  peak RSS: analyze_disk_cmd ${rss} kB   find ${find_rss} kB"
  rm -rf "$home"
done
