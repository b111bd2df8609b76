#!/usr/bin/env bash
# The advanced disk analysis through the command line: an answer with its events, and a missing root.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$root/tree/sub"
for i in $(seq 1 520); do : >"$root/tree/sub/f$i.log"; done
truncate -s 12M "$root/tree/sub/big.LOG"

out=$("$BRIVANTOR" call analyze_disk_advanced_cmd "{\"rootPath\":\"$root/tree\"}" 2>"$root/events") ||
  fail "exit $?"
python3 - "$out" "$root" <<'PY' || fail "answer $out"
import json, sys
answer, root = json.loads(sys.argv[1]), sys.argv[2]
assert answer["file_type_distribution"] == {
    "log": {"extension": "log", "count": 521, "total_size": 12582912, "percentage": 100.0}}, answer
assert answer["largest_folders"] == [
    {"path": root + "/tree/sub", "size": 12582912, "file_count": 521, "subfolder_count": 0}], answer
assert answer["partitions"] == [] and answer["duplicate_files"] == [], answer
PY
grep -qx '{"event":"disk-analysis-progress","payload":{"filesScanned":500}}' "$root/events" ||
  fail "no progress event: $(cat "$root/events")"

if out=$("$BRIVANTOR" call analyze_disk_advanced_cmd "{\"rootPath\":\"$root/missing\"}" 2>/dev/null); then
  fail "a missing root answered $out"
fi
[ "$out" = '"Impossible d'"'"'obtenir les informations du disque"' ] || fail "missing root: $out"
echo ok
