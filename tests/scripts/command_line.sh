#!/usr/bin/env bash
# The command line front end: exit codes, stdout holding only JSON, and the stdio session.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
truncate -s 150000000 "$home/big.iso"
export HOME="$home"
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$("$BRIVANTOR" call get_home_dir_cmd 2>/dev/null) || fail "get_home_dir_cmd exit $?"
[ "$out" = "\"$home\"" ] || fail "home answer $out"

out=$("$BRIVANTOR" call analyze_disk_cmd 2>/dev/null) || fail "analyze_disk_cmd exit $?"
python3 - "$out" <<'PY' || fail "analyze_disk_cmd answer $out"
import json, sys
stats = json.loads(sys.argv[1])
assert list(stats) == ["total_size", "used_size", "free_size", "percentage_used",
                       "large_files_count", "large_files_size"], stats
assert stats["large_files_count"] == 1 and stats["large_files_size"] == 150000000, stats
assert stats["used_size"] + stats["free_size"] == stats["total_size"], stats
PY

set +e
out=$("$BRIVANTOR" call analyze_disk 2>/dev/null); code=$?
[ $code -eq 1 ] && [ "$out" = '"command analyze_disk not found"' ] || fail "unknown command: $code $out"
"$BRIVANTOR" call get_home_dir_cmd '{"oops"' >/dev/null 2>&1; [ $? -eq 2 ] || fail "malformed JSON must exit 2"
"$BRIVANTOR" frobnicate >/dev/null 2>&1; [ $? -eq 2 ] || fail "bad usage must exit 2"
"$BRIVANTOR" --help | grep -q "brivantor call NAME" || fail "help text"
set -e

# One process, several calls; a bad line gets an error line and reading goes on.
answers=$(printf '%s\n' '{"id":1,"cmd":"get_home_dir_cmd","args":{}}' 'not json' \
  '{"id":"b","cmd":"analyze_disk_cmd"}' '{"id":3,"cmd":"missing_cmd","args":{}}' |
  "$BRIVANTOR" stdio 2>/dev/null)
python3 - "$answers" "$home" <<'PY' || fail "stdio answers: $answers"
import json, sys
lines = [json.loads(l) for l in sys.argv[1].splitlines()]
by_id = {json.dumps(l.get("id")): l for l in lines}
assert by_id["1"] == {"id": 1, "ok": sys.argv[2]}, by_id
assert by_id['"b"']["ok"]["large_files_count"] == 1, by_id
assert by_id["3"] == {"id": 3, "error": "command missing_cmd not found"}, by_id
assert "error" in by_id["null"], by_id
assert len(lines) == 4, lines
PY
echo "command line: ok"
