#!/usr/bin/env bash
# The signature commands through the command line: answers before and after initialisation, and
# a quick smart scan of a home that holds the EICAR test file, in one stdio process.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME/Downloads/tools" "$HOME/Desktop" "$XDG_DATA_HOME"
printf '%s' 'X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR' > "$HOME/Downloads/tools/eicar.com"
printf '%s' '-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*' >> "$HOME/Downloads/tools/eicar.com"
echo "an ordinary installer" > "$HOME/Desktop/setup.exe"
cp "$HOME/Downloads/tools/eicar.com" "$HOME/eicar-outside-smart-folders.com"
fail() { echo "FAIL: $*" >&2; exit 1; }

expect() {  # expect EXIT_CODE EXPECTED_STDOUT -- ARGS...
  local code=$1 want=$2; shift 3
  set +e; out=$("$BRIVANTOR" "$@" 2>/dev/null); got=$?; set -e
  [ "$got" -eq "$code" ] && [ "$out" = "$want" ] || fail "$* gave $got $out"
}

expect 0 'true' -- call is_clamav_available_cmd
expect 0 'true' -- call cancel_clamav_scan_cmd
expect 0 '{"version":"'"$(clamscan --version | sed 's/ClamAV \([^/]*\).*/\1/')"'","is_ready":false,"signatures_loaded":0}' \
  -- call get_clamav_info_cmd
expect 1 "\"Moteur ClamAV non initialisé. Appelez initialize_clamav d'abord.\"" \
  -- call clamav_scan_file_cmd '{"path":"/etc/hostname"}'
expect 1 '"Moteur ClamAV non initialisé"' \
  -- call clamav_scan_directory_cmd "{\"rootPath\":\"$HOME\",\"recursive\":true,\"maxFiles\":10}"
expect 1 '"command clamav_scan_directory_cmd missing required key recursive"' \
  -- call clamav_scan_directory_cmd '{"rootPath":"/tmp"}'

python3 - "$BRIVANTOR" "$HOME" "$XDG_DATA_HOME" <<'PY' || fail "stdio session"
import json, subprocess, sys, os
program, home, data = sys.argv[1:]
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

init = call(1, "initialize_clamav_cmd", {"databasePath": None})
assert list(init["ok"]) == ["files_scanned", "files_infected", "files_clean", "files_error",
                            "total_scan_time_ms", "signatures_loaded"], init
count = init["ok"]["signatures_loaded"]
assert count >= 1, init
assert os.listdir(os.path.join(data, "Brivantor/clamav/database")), "database folder not seeded"
again = call(2, "initialize_clamav_cmd", {})
assert again["ok"]["signatures_loaded"] == count, again
info = call(3, "get_clamav_info_cmd", {})["ok"]
assert info["is_ready"] is True and info["signatures_loaded"] == count, info

quick = call(4, "clamav_scan_directory_cmd",
             {"rootPath": home, "recursive": True, "maxFiles": 20000, "smartScan": True})["ok"]
assert [r["path"] for r in quick] == [home + "/Downloads/tools/eicar.com"], quick
assert quick[0]["is_infected"] is True and quick[0]["virus_name"] and quick[0]["error"] is None
progress = [e["payload"] for e in events if e["event"] == "clamav-scan-progress"]
assert progress[-1] == {"current_file": "Scan terminé", "files_scanned": 2, "files_total": 2,
                        "threats_found": 1, "percentage": 100.0}, progress

events.clear()
custom = call(5, "clamav_scan_directory_cmd",
              {"rootPath": home, "recursive": False, "maxFiles": 10000, "smartScan": None})["ok"]
assert [r["path"] for r in custom] == [home + "/eicar-outside-smart-folders.com"], custom

single = call(6, "clamav_scan_file_cmd", {"path": home + "/Desktop/setup.exe"})["ok"]
assert single["is_infected"] is False and single["error"] is None, single
session.stdin.close()
assert session.wait(timeout=30) == 0
PY
echo "signature commands: ok"
