#!/usr/bin/env bash
# The command line under hostile input: NUL in paths, deep nesting, huge ids and lines, a .env
# beside the caller, and a folder of a listed path swapped for a link. The process must answer
# every call and delete only what it was asked to.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
fail() { echo "FAIL: $*" >&2; exit 1; }

# A NUL in a path would cut it and name the file before it.
mkdir -p "$work/docs" && echo keep >"$work/docs/keep"
set +e
out=$("$BRIVANTOR" call delete_files_cmd "{\"paths\":[\"$work/docs/keep\\u0000.junk\"]}" 2>/dev/null)
code=$?
set -e
[ $code -eq 1 ] || fail "NUL path: exit $code, $out"
[[ $out == '"invalid args `paths` for command `delete_files_cmd`:'* ]] || fail "NUL path: $out"
[ -f "$work/docs/keep" ] || fail "NUL path deleted the file before the NUL"

# Deep nesting in call: an error, not a crash.
set +e
"$BRIVANTOR" call analyze_disk_advanced_cmd \
  "{\"rootPath\":$(printf '[%.0s' $(seq 60000))}" >/dev/null 2>"$work/err"
code=$?
set -e
[ $code -eq 2 ] || fail "deep call: exit $code $(head -c 300 "$work/err")"

# stdio: deep nesting, a line over 16 MiB and a 30-digit id; every later call still answers.
python3 - "$work/calls" <<'PY'
import sys
with open(sys.argv[1], "w") as out:
    out.write("[" * 100000 + "\n")
    out.write('{"id":1,"cmd":"x","args":{"p":"' + "a" * (17 * 1024 * 1024) + '"}}\n')
    out.write('{"id":123456789012345678901234567890,"cmd":"is_clamav_available_cmd"}\n')
    out.write('{"id":2.50,"cmd":"is_clamav_available_cmd"}\n')
PY
answers=$("$BRIVANTOR" stdio <"$work/calls" 2>/dev/null) || fail "stdio exit $?"
expected='{"id":null,"error":"not a call: JSON nested deeper than 512 levels"}
{"id":null,"error":"not a call: a line holds at most 16777216 bytes"}
{"id":123456789012345678901234567890,"ok":true}
{"id":2.50,"ok":true}'
[ "$answers" = "$expected" ] || fail "stdio answers: $answers"

# A .env beside the caller: its console line goes to stderr, stdout keeps only JSON.
mkdir -p "$work/project"
printf 'BRIVANTOR_HOSTILE_TEST=1\n' >"$work/project/.env"
chmod 600 "$work/project/.env"
out=$(cd "$work/project" && "$BRIVANTOR" call is_clamav_available_cmd 2>"$work/err")
[ "$out" = "true" ] || fail ".env call stdout: $out"
grep -q "Environment variables loaded from .env" "$work/err" || fail ".env line not on stderr"
out=$(cd "$work/project" && echo '{"id":1,"cmd":"is_clamav_available_cmd"}' |
  "$BRIVANTOR" stdio 2>/dev/null)
[ "$out" = '{"id":1,"ok":true}' ] || fail ".env stdio stdout: $out"

# A folder of a listed path swapped for a link to an outside folder.
mkdir -p "$work/tree/cache" "$work/outside"
echo precious >"$work/outside/data.txt"
ln -s "$work/outside" "$work/tree/cache/sub"
out=$("$BRIVANTOR" call delete_files_cmd "{\"paths\":[\"$work/tree/cache/sub/data.txt\"]}" \
  2>/dev/null)
[ "$out" = '{"deleted":0,"freed":0}' ] || fail "swapped folder: $out"
[ -f "$work/outside/data.txt" ] || fail "swapped folder: the outside file was deleted"
echo "hostile input: ok"
