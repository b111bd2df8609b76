#!/usr/bin/env bash
# `scan --quarantine` as the scheduled units run it: only certain finds are set aside, each
# checked to be the very file scanned; an encrypted archive and a file of an installed package
# are left in place, said in the report and in the closing notice.
set -euo pipefail
: "${BRIVANTOR:?path to the program}" "${FAKE_NOTIFICATION_SERVER:?path to the fake server}"
command -v dbus-daemon >/dev/null || { echo "no dbus-daemon"; exit 77; }
command -v zip >/dev/null || { echo "no zip"; exit 77; }
packaged=/usr/share/doc/dpkg/copyright
[ -f "$packaged" ] || { echo "no dpkg"; exit 77; }
root=$(mktemp -d)
root=$(cd "$root" && pwd -P)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  # A faulty build may have set the packaged file aside: it goes back where it was.
  if [ ! -e "$packaged" ]; then
    for id in $("$BRIVANTOR" quarantine list --json | python3 -c '
import json, sys
print(" ".join(r["id"] for r in json.load(sys.stdin) if r["original_path"] == sys.argv[1]))' "$packaged"); do
      "$BRIVANTOR" quarantine restore "$id" >/dev/null || true
    done
  fi
  rm -rf "$root"
}
trap cleanup EXIT
source "$(dirname "$0")/../support/private_session_bus.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$root/home" "$root/run" "$root/scan" "$root/race"
chmod 700 "$root/run"
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
  XDG_CACHE_HOME="$root/cache" XDG_STATE_HOME="$root/state" XDG_RUNTIME_DIR="$root/run" LANG=C \
  BRIVANTOR_SCAN_CACHE=off
unset DISPLAY WAYLAND_DISPLAY LANGUAGE LC_ALL LC_MESSAGES
start_private_session_bus "$root"
start_fake_notification_server "$root"
eicar='X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*'

# The signatures: the packaged test set, and one that (falsely) names the packaged file.
"$BRIVANTOR" scan "$root/race" >/dev/null || fail "first scan"
database="$root/data/Brivantor/clamav/database"
[ -d "$database" ] || fail "no user signature folder"
printf '%s:%s:Local.False.Alarm\n' "$(md5sum <"$packaged" | cut -d' ' -f1)" "$(stat -c %s "$packaged")" \
  >"$database/false-alarm.hdb"

printf '%s' "$eicar" >"$root/scan/invoice.com"
printf 'quarterly figures\n' >"$root/scan/report.txt"
(cd "$root/scan" && zip -q -e -P secret report.zip report.txt && rm report.txt)

set +e
BRIVANTOR_RUN_BY=schedule "$BRIVANTOR" scan --quarantine "$root/scan" "$packaged" \
  >"$root/scan.out" 2>"$root/scan.err"
code=$?
set -e
[ "$code" = 1 ] || fail "exit $code: $(cat "$root/scan.out" "$root/scan.err")"
grep -q "^$root/scan/invoice.com: moved to quarantine" "$root/scan.out" || fail "$(cat "$root/scan.out")"
[ -e "$root/scan/report.zip" ] || fail "the encrypted archive was moved"
[ -e "$packaged" ] || fail "the packaged file was moved"
grep -qxF "$root/scan/report.zip: doubtful: a heuristic finding, not a certain threat" "$root/scan.out" ||
  fail "no doubtful mark: $(cat "$root/scan.out")"
grep -qxF "$packaged: belongs to the package dpkg: likely a false alarm" "$root/scan.out" ||
  fail "no package mark: $(cat "$root/scan.out")"
grep -q "^$packaged: Local.False.Alarm.* left in place, not quarantined" "$root/scan.out" ||
  fail "not said left in place: $(cat "$root/scan.out")"
wait_for 5 '[ -s "$root/notified" ]' || fail "no closing notice"
python3 - "$root/notified" "$packaged" <<'PY' || fail "notice: $(cat "$root/notified")"
import json, sys
body = json.loads(open(sys.argv[1]).readlines()[-1])["body"]
assert "1 file(s) moved to the quarantine." in body, body
assert sys.argv[2] + ": belongs to the package dpkg: likely a false alarm" in body, body
assert "report.zip: doubtful" in body, body
assert "Threats were found and moved" not in body, body
PY

# The file scanned is replaced by a clean document before the move: the document stays.
printf '%s' "$eicar" >"$root/race/invoice.com"
"$BRIVANTOR" scan --json "$root/race/invoice.com" >"$root/race.json" || [ $? = 1 ] || fail "race scan"
mv "$root/race/invoice.com" "$root/race/gone.com"
printf '%%PDF-1.4 clean\n' >"$root/race/document.pdf"
mv "$root/race/document.pdf" "$root/race/invoice.com"
args=$(python3 -c '
import json, sys
rows = [r for r in json.load(open(sys.argv[1])) if r.get("is_infected")]
print(json.dumps({"paths": [r["path"] for r in rows], "reasons": [r["virus_name"] for r in rows],
                  "scanned": [r["scanned"] for r in rows]}))' "$root/race.json")
"$BRIVANTOR" call quarantine_files_cmd "$args" >"$root/moved.json" || fail "call"
python3 -c '
import json, sys
moved = json.load(open(sys.argv[1]))
assert moved["quarantined"] == [], moved
assert [f.get("moved_away") for f in moved["failed"]] == [True], moved' "$root/moved.json" ||
  fail "race: $(cat "$root/moved.json")"
[ "$(cat "$root/race/invoice.com")" = "%PDF-1.4 clean" ] || fail "the document was touched"
echo ok
