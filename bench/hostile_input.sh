#!/usr/bin/env bash
# Big hostile input on the command line: a stdio call whose arguments hold 160,000 keys, a 50 MB
# line, and a start-up under a .env of 80,000 lines, each beside python3 reading the same text
# (same run), as a ratio.
#   bench/hostile_input.sh [runs]      (needs build/brivantor; default 3 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
runs=${1:-3}
program=${BRIVANTOR_BINARY:-$PWD/build/brivantor}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import json, os, sys
work = sys.argv[1]
args = {f"k{i}": i for i in range(160000)}
with open(os.path.join(work, "keys.jsonl"), "w") as out:
    out.write(json.dumps({"id": 1, "cmd": "is_clamav_available_cmd", "args": args}) + "\n")
with open(os.path.join(work, "long.jsonl"), "w") as out:
    out.write('{"id":1,"cmd":"x","args":{"p":"' + "a" * 50_000_000 + '"}}\n')
os.makedirs(os.path.join(work, "env"))
with open(os.path.join(work, "env", ".env"), "w") as out:
    out.writelines(f"VAR_{i}=value{i}\n" for i in range(80000))
os.chmod(os.path.join(work, "env", ".env"), 0o600)
PY

peer() { python3 -c 'import json,sys; [json.loads(l) for l in open(sys.argv[1])]' "$1"; }
ours=$(median_seconds "$runs" sh -c "'$program' stdio < '$work/keys.jsonl'")
theirs=$(median_seconds "$runs" peer "$work/keys.jsonl")
echo "160,000 keys: brivantor ${ours}s, python3 json ${theirs}s, ratio $(ratio "$ours" "$theirs")"

ours=$(peak_rss_kb sh -c "'$program' stdio < '$work/long.jsonl'")
theirs=$(peak_rss_kb python3 -c 'import sys; [l for l in open(sys.argv[1])]' "$work/long.jsonl")
echo "50 MB line, peak memory: brivantor ${ours} kB, python3 reading it ${theirs} kB," \
  "ratio $(ratio "$ours" "$theirs")"

ours=$(median_seconds "$runs" sh -c "cd '$work/env' && '$program' call is_clamav_available_cmd")
theirs=$(median_seconds "$runs" python3 -c 'import sys; [l.split("=",1) for l in open(sys.argv[1])]' \
  "$work/env/.env")
echo "80,000-line .env: brivantor start ${ours}s, python3 reading it ${theirs}s," \
  "ratio $(ratio "$ours" "$theirs")"
