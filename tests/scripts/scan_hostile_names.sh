#!/usr/bin/env bash
# scan, scan --quarantine and delete_files_cmd on names that are not UTF-8 beside their lookalike,
# and a folder deeper than the window's scans go: every action reaches the file that was reported.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { set +e; out=$("$@" 2>"$root/stderr"); code=$?; err=$(cat "$root/stderr"); set -e; }

export HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
eicar='X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*'

echo "== a stray byte beside the same name with U+FFFD"
box="$root/box"
mkdir -p "$box"
infected="$box/$(printf 'invoice\xff.com')"
clean="$box/$(printf 'invoice\xef\xbf\xbd.com')"
make_pair() { printf '%s' "$eicar" >"$infected"; printf 'clean\n' >"$clean"; }
make_pair

run "$BRIVANTOR" scan --json "$box"
[ $code -eq 1 ] || fail "scan exit $code: $out $err"
reported=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])[0]["path"])' "$out")
[ "$reported" = "$box/invoice�ff.com" ] || fail "reported as $reported"

run "$BRIVANTOR" call delete_files_cmd "$(python3 -c 'import json,sys; print(json.dumps({"paths": [sys.argv[1]]}))' "$reported")"
[ $code -eq 0 ] || fail "delete exit $code: $out $err"
[ ! -e "$infected" ] || fail "the reported file is still there"
[ "$(cat "$clean")" = clean ] || fail "delete_files_cmd took the lookalike"

make_pair
run "$BRIVANTOR" scan --quarantine "$box"
[ $code -eq 1 ] || fail "scan --quarantine exit $code: $out $err"
[ ! -e "$infected" ] || fail "scan --quarantine left the infected file"
[ "$(cat "$clean")" = clean ] || fail "scan --quarantine took the lookalike"
run "$BRIVANTOR" quarantine list --json
python3 - "$out" "$box" <<'PY' || fail "listing: $out"
import json, sys
rows = json.loads(sys.argv[1])
assert [r["original_path"] for r in rows] == [sys.argv[2] + "/invoice\ufffdff.com"], rows
PY

echo "== seventeen folders down"
deep="$root/deep"
below="$deep"
for i in $(seq 17); do below="$below/d$i"; done
mkdir -p "$below"
printf '%s' "$eicar" >"$below/eicar.com"
run "$BRIVANTOR" scan "$deep"
[ $code -eq 1 ] && grep -qx 'Scanned files: 1' <<<"$out" && grep -q 'eicar.com: .* FOUND$' <<<"$out" ||
  fail "deep scan exit $code: $out $err"
grep -q 'too deep' <<<"$out" && fail "the command line left folders for depth: $out"

echo "OK"
