#!/usr/bin/env bash
# find_duplicates_cmd against `jdupes -r -q` and `rdfind -dryrun true` on one generated tree of
# 300,000 files, warm cache, side by side in one run: median wall times, ratios, peak memory per
# file walked, and a check that all three report the same groups (compared by file identity, so
# hard links count as one file for every tool).
#   bench/duplicates.sh [runs]      (needs build/brivantor, jdupes and rdfind; default 3 runs)
#   FILES=50000 bench/duplicates.sh  (a smaller tree for a quick look)
#   PROGRAM=/elsewhere/brivantor bench/duplicates.sh   (another build)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
runs=${1:-3}
files=${FILES:-300000}
program=${PROGRAM:-$PWD/build/brivantor}
for tool in jdupes rdfind; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (Debian package $tool)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree

# A home-like spread: most files small, some medium, a few large; 20 % of the files in groups of
# 2 to 4 copies; pairs of same-size files that differ only in the middle (their head and tail
# match); hard links to lone files and to copies.
python3 - "$tree" "$files" <<'PY'
import os, random, sys
root, total = sys.argv[1], int(sys.argv[2])
rng = random.Random(25)
def size():
    r = rng.random()
    if r < 0.65: return rng.randint(100, 4096)
    if r < 0.95: return rng.randint(4097, 16384)
    return rng.randint(16385, 131072)
def content(tag, n):
    unit = f"{tag:016x}".encode()
    return (unit * (n // 16 + 1))[:n]
made = 0
folder_of = lambda i: os.path.join(root, f"d{i // 3000}", f"e{(i // 60) % 50}")
def write(i, data):
    folder = folder_of(i)
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, f"f{i}.bin")
    with open(path, "wb") as out:
        out.write(data)
    return path
tag = 1
i = 0
dup_target = total // 5
in_groups = 0
while in_groups < dup_target:
    copies = rng.randint(2, 4)
    data = content(tag, size()); tag += 1
    for _ in range(copies):
        write(i, data); i += 1
    in_groups += copies
# Same size, same head and tail, one byte apart in the middle.
for _ in range(1000):
    n = rng.randint(20000, 60000)
    data = bytearray(content(tag, n)); tag += 1
    write(i, bytes(data)); i += 1
    data[n // 2] ^= 0xFF
    write(i, bytes(data)); i += 1
# A few large files, two of them copies.
big = content(tag, 40 << 20); tag += 1
for _ in range(2):
    write(i, big); i += 1
for _ in range(4):
    write(i, content(tag, 40 << 20)); tag += 1; i += 1
lone_start = i
while i < total:
    write(i, content(tag, size())); tag += 1; i += 1
# Hard links: second names of lone files and of copies, which no tool may call duplicates.
for k in range(1000):
    src = os.path.join(folder_of(lone_start + k), f"f{lone_start + k}.bin")
    os.link(src, src + ".link")
for k in range(0, 400, 2):
    src = os.path.join(folder_of(k), f"f{k}.bin")
    os.link(src, src + ".link")
PY
walked=$(find "$tree" -type f | wc -l)

ours() { "$program" call find_duplicates_cmd "{\"roots\":[\"$tree\"]}"; }
jdupes_run() { jdupes -r -q "$tree"; }
rdfind_run() { (cd "$work" && rdfind -dryrun true -outputname "$work/rdfind.txt" "$tree"); }
# Warm the cache for every side alike, and keep each side's answer for the check.
ours >"$work/ours.json" 2>/dev/null
jdupes_run >"$work/jdupes.txt" 2>/dev/null
rdfind_run >/dev/null 2>&1

python3 - "$work" <<'PY'
import json, os, sys
work = sys.argv[1]
def identity(path):
    s = os.lstat(path)
    return (s.st_dev, s.st_ino)
def canon(groups):
    out = set()
    for g in groups:
        ids = frozenset(identity(p) for p in g)
        if len(ids) > 1: out.add(ids)
    return out
ours = canon([f["path"] for f in g["files"]] for g in json.load(open(f"{work}/ours.json"))["groups"])
jd, current = [], []
for line in open(f"{work}/jdupes.txt", encoding="utf-8", errors="surrogateescape"):
    line = line.rstrip("\n")
    if line: current.append(line)
    elif current: jd.append(current); current = []
if current: jd.append(current)
jd = canon(jd)
rd = {}
for line in open(f"{work}/rdfind.txt", encoding="utf-8", errors="surrogateescape"):
    if line.startswith("#"): continue
    parts = line.rstrip("\n").split(" ", 7)
    rd.setdefault(abs(int(parts[1])), []).append(parts[7])
rd = canon(rd.values())
same = ours == jd == rd
print(f"groups: ours {len(ours)}  jdupes {len(jd)}  rdfind {len(rd)}  same groups: {'yes' if same else 'NO'}")
if not same:
    print(f"  only ours vs jdupes: {len(ours - jd)}  only jdupes: {len(jd - ours)}  only rdfind vs ours: {len(rd - ours)}")
    sys.exit(1)
PY

while read -r side seconds; do
  declare "${side}_s=$seconds"
done < <(medians_in_turn "$runs" ours jdupes_run rdfind_run)
jdupes_s=$jdupes_run_s rdfind_s=$rdfind_run_s
ours_kb=$(peak_rss_kb "$program" call find_duplicates_cmd "{\"roots\":[\"$tree\"]}")
jdupes_kb=$(peak_rss_kb jdupes -r -q "$tree")
rdfind_kb=$(cd "$work" && peak_rss_kb rdfind -dryrun true -outputname "$work/rdfind.txt" "$tree")
per_file() { echo "scale=1; $1 * 1024 / $walked" | bc -l; }

echo "files walked=$walked cores=$(nproc) runs=$runs (median, warm cache)"
echo "  find_duplicates_cmd ${ours_s}s   jdupes -r -q ${jdupes_s}s   rdfind -dryrun true ${rdfind_s}s"
echo "  speed: jdupes/ours $(ratio "$jdupes_s" "$ours_s")x   rdfind/ours $(ratio "$rdfind_s" "$ours_s")x  (goal: >= 3 and >= 1)"
echo "  peak RSS: ours ${ours_kb} kB ($(per_file "$ours_kb") B/file)   jdupes ${jdupes_kb} kB ($(per_file "$jdupes_kb") B/file)   rdfind ${rdfind_kb} kB ($(per_file "$rdfind_kb") B/file)  (goal: ours <= 150 B/file)"
echo "  memory: ours/jdupes $(ratio "$ours_kb" "$jdupes_kb")   ours/rdfind $(ratio "$ours_kb" "$rdfind_kb")"
