#!/usr/bin/env bash
# The heuristic, autostart and cloud scans through the command line, on folders of their own.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export XDG_CONFIG_HOME="$root/config" XDG_CONFIG_DIRS="$root/xdg"

table=$("$BRIVANTOR" commands)
for name in scan_for_malware_cmd scan_for_malware_with_progress_cmd scan_autostart_entries_cmd \
  scan_file_with_cloudmersive_cmd; do
  grep -q "^$name\b" <<<"$table" || fail "the table does not list $name"
done

mkdir -p "$root/home/Downloads" "$root/home/tools"
printf 'abc' >"$root/home/Downloads/svchost.exe"
for i in $(seq 1 120); do : >"$root/home/tools/f$i"; done
: >"$root/home/tools/cmd_run.txt"
out=$("$BRIVANTOR" call scan_for_malware_with_progress_cmd \
  "{\"rootPath\":\"$root/home\",\"limit\":1}" 2>"$root/events") || fail "exit $?"
python3 - "$out" "$root" <<'PY' || fail "answer $out"
import json, sys
answer, root = json.loads(sys.argv[1]), sys.argv[2]
assert answer == [{"path": root + "/home/Downloads/svchost.exe", "threat_level": "critical",
                   "threat_type": "trojan", "reason": "Suspicious filename pattern: svchost",
                   "size": 3, "hash": "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                   "is_autostart": False}], answer
PY
grep -q '^{"event":"malware-scan-progress","payload":{"filesScanned":100,"threatsFound":[0-2]}}$' \
  "$root/events" || fail "no progress event: $(cat "$root/events")"
out=$("$BRIVANTOR" call scan_for_malware_cmd "{\"rootPath\":\"$root/missing\",\"limit\":5}" 2>/dev/null)
[ "$out" = "[]" ] || fail "missing root answered $out"

mkdir -p "$root/xdg/autostart/folder" "$root/config/autostart"
: >"$root/config/autostart/desktop.ini"
out=$("$BRIVANTOR" call scan_autostart_entries_cmd 2>/dev/null) || fail "autostart exit $?"
python3 - "$out" "$root" <<'PY' || fail "autostart answer $out"
import json, sys
answer, root = json.loads(sys.argv[1]), sys.argv[2]
assert [(e["path"], e["size"], e["hash"] is None) for e in answer] == [
    (root + "/xdg/autostart/folder", 0, True), (root + "/config/autostart/desktop.ini", 0, False)], answer
assert all(e["threat_type"] == "autostart" and e["is_autostart"] for e in answer), answer
PY

out=$(env -u CLOUDMERSIVE_API_KEY "$BRIVANTOR" call scan_file_with_cloudmersive_cmd \
  "{\"filePath\":\"$root/home/Downloads/svchost.exe\"}" 2>/dev/null) && fail "scanned without a key"
[ "$out" = '"CLOUDMERSIVE_API_KEY environment variable not set"' ] || fail "no key: $out"
out=$("$BRIVANTOR" call scan_file_with_cloudmersive_cmd "{\"filePath\":\"$root/gone\"}" 2>/dev/null) &&
  fail "scanned a missing file"
[ "$out" = '"Failed to get file metadata: No such file or directory"' ] || fail "missing: $out"
out=$("$BRIVANTOR" call scan_file_with_cloudmersive_cmd '{}' 2>/dev/null) && fail "no filePath"
[ "$out" = '"command scan_file_with_cloudmersive_cmd missing required key filePath"' ] ||
  fail "missing key: $out"
echo ok
