#!/usr/bin/env bash
# A scan says what it did not look at. The quick scan finds the test file in this system's own
# types (a script, an AppImage, a Debian package, programs without an extension) and leaves plain
# files alone; a folder that is not there fails; a scan that stops at its file bound says so, on
# the command line too, and never exits as clean.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
command -v ar >/dev/null || { echo "no ar"; exit 77; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
unset LANGUAGE BRIVANTOR_RUN_BY
export LC_ALL=C.UTF-8 HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
  XDG_CACHE_HOME="$root/cache" XDG_STATE_HOME="$root/state"
downloads="$HOME/Downloads"
mkdir -p "$downloads" "$root/pkg"
eicar='X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*'

printf '#!/bin/sh\n# %s\n' "$eicar" >"$downloads/install.sh"
printf '\177ELF\2\1\1\0%s' "$eicar" >"$downloads/Tool-x86_64.AppImage"
printf '\177ELF\2\1\1\0%s' "$eicar" >"$downloads/tool"
printf '#!/usr/bin/env python3\n# %s\n' "$eicar" >"$downloads/setup-helper"
# A real Debian package's outer form: an ar archive of the usual three members.
printf '2.0\n' >"$root/pkg/debian-binary"
printf '%s' "$eicar" >"$root/pkg/control.tar"
printf 'data' >"$root/pkg/data.tar"
(cd "$root/pkg" && ar rc "$downloads/tool_1.0_amd64.deb" debian-binary control.tar data.tar)
# Not a risky type: passed over by the quick scan, found by a scan of the folder itself.
printf 'notes: %s\n' "$eicar" >"$downloads/notes"

echo "== the quick scan reads this system's types"
set +e
out=$("$BRIVANTOR" scan --json 2>"$root/stderr")
code=$?
set -e
[ $code -eq 1 ] || fail "quick scan exit $code: $(cat "$root/stderr")"
python3 - "$out" "$downloads" <<'PY' || fail "quick scan finds: $out"
import json, sys
records, downloads = json.loads(sys.argv[1]), sys.argv[2]
found = sorted(r["path"][len(downloads) + 1:] for r in records if r["is_infected"])
assert found == ["Tool-x86_64.AppImage", "install.sh", "setup-helper", "tool",
                 "tool_1.0_amd64.deb"], found
PY

echo "== a folder that is not there is an error, for the window and on the command line"
set +e
"$BRIVANTOR" scan "$HOME/Dowloads" >/dev/null 2>&1
code=$?
set -e
[ $code -eq 2 ] || fail "scan of a missing folder exit $code"

echo "== a scan stopped at its bound says so"
python3 - "$BRIVANTOR" "$HOME" <<'PY' || fail "window's folder scan"
import json, subprocess, sys
program, home = sys.argv[1:]
session = subprocess.Popen([program, "stdio"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True)
events = []
def call(ident, cmd, args):
    session.stdin.write(json.dumps({"id": ident, "cmd": cmd, "args": args}) + "\n")
    session.stdin.flush()
    while True:
        line = json.loads(session.stdout.readline())
        if "event" in line:
            events.append(line)
        elif line.get("id") == ident:
            return line
def scan(ident, folder, bound):
    events.clear()
    answer = call(ident, "clamav_scan_directory_cmd",
                  {"rootPath": folder, "recursive": True, "maxFiles": bound, "smartScan": False})
    told = [e["payload"] for e in events if e["event"] == "clamav-scan-summary"]
    return answer, told

assert "ok" in call(1, "initialize_clamav_cmd", {"databasePath": None})
answer, told = scan(2, home + "/Dowloads", 10000)
assert answer.get("error") == "Erreur lecture répertoire: No such file or directory", answer
assert told == [], told
answer, told = scan(3, home + "/Downloads", 6)
assert len(answer["ok"]) == 6 and told[0]["stopped_at_bound"] is False, (answer, told)
assert told[0]["files_scanned"] == 6 and told[0]["unreadable"] == 0, told
answer, told = scan(4, home + "/Downloads", 5)
assert told[0]["stopped_at_bound"] is True and told[0]["files_scanned"] == 5, told
assert told[0]["outcome"] == "completed", told
session.stdin.close()
assert session.wait(timeout=30) == 0
PY
echo "scan covers what it says: ok"
