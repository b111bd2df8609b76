#!/usr/bin/env bash
# disk_map_cmd against `gdu --non-interactive` and `du -s` on the same generated home of about
# 400,000 entries, warm cache, side by side in one run: median wall times, ratios and peak memory.
#   bench/disk_map.sh [runs]      (needs build/brivantor and gdu; default 5 runs per side)
#   PROGRAM=/elsewhere/brivantor bench/disk_map.sh   (another build, for a figure before a change)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
runs=${1:-5}
program=${PROGRAM:-$PWD/build/brivantor}
command -v gdu >/dev/null || { echo "gdu is missing (Debian package gdu)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home

# 10,420 folders over three levels and 39 files in each leaf, of mixed small sizes, and a few
# larger files, as a home of sources, photos and caches would hold.
python3 - "$home" <<'PY'
import os, sys
home = sys.argv[1]
for a in range(20):
    for b in range(20):
        for c in range(25):
            folder = os.path.join(home, f"a{a}", f"b{b}", f"c{c}")
            os.makedirs(folder)
            for f in range(39):
                with open(os.path.join(folder, f"f{f}.dat"), "wb") as out:
                    out.write(b"x" * ((a * 37 + b * 11 + c * 7 + f * 131) % 9000))
        with open(os.path.join(home, f"a{a}", f"b{b}", "photo.jpg"), "wb") as out:
            out.write(b"p" * 300_000)
PY
entries=$(find "$home" -mindepth 1 | wc -l)

ours=("$program" call disk_map_cmd "{\"rootPath\":\"$home\"}")
gdu_run=(gdu --non-interactive --no-progress --no-cross "$home")
du_run=(du -s "$home")
# Warm the cache for every side alike.
for side in ours gdu_run du_run; do
  declare -n run=$side
  "${run[@]}" >/dev/null 2>&1
done

# The sides take turns, run after run, so a busy moment of the machine falls on all of them.
ours_runs=() gdu_runs=() du_runs=()
for ((i = 0; i < runs; i++)); do
  ours_runs+=("$(median_seconds 1 "${ours[@]}")")
  gdu_runs+=("$(median_seconds 1 "${gdu_run[@]}")")
  du_runs+=("$(median_seconds 1 "${du_run[@]}")")
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ours_s=$(median "${ours_runs[@]}")
gdu_s=$(median "${gdu_runs[@]}")
du_s=$(median "${du_runs[@]}")
ours_kb=$(peak_rss_kb "${ours[@]}")
gdu_kb=$(peak_rss_kb "${gdu_run[@]}")
du_kb=$(peak_rss_kb "${du_run[@]}")
ours_bytes=$("${ours[@]}" 2>/dev/null | python3 -c 'import json,sys; print(json.load(sys.stdin)["tree"]["size"])')
du_bytes=$(du -s --block-size=1 "$home" | cut -f1)

echo "entries=$entries cores=$(nproc) runs=$runs (median, warm cache)"
echo "  disk_map_cmd ${ours_s}s   gdu ${gdu_s}s   du -s ${du_s}s"
echo "  ratio ours/gdu $(ratio "$ours_s" "$gdu_s")   ours/du $(ratio "$ours_s" "$du_s")"
echo "  peak RSS: disk_map_cmd ${ours_kb} kB   gdu ${gdu_kb} kB   du ${du_kb} kB"
echo "  bytes: disk_map_cmd ${ours_bytes}   du -s -B1 ${du_bytes} (both count files and folders)"
