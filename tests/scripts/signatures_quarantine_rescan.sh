#!/usr/bin/env bash
# After an update brings other signatures, the quarantine is scanned again: a file the new set
# no longer detects is marked in the listing (both languages) and the person is told how many,
# and nothing leaves the quarantine by itself.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { set +e; out=$("$@" 2>"$root/stderr"); code=$?; err=$(cat "$root/stderr"); set -e; }
unset LANGUAGE BRIVANTOR_RUN_BY DBUS_SESSION_BUS_ADDRESS  # no notification server: told on stderr
export LC_ALL=C.UTF-8 HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
  XDG_CACHE_HOME="$root/cache" XDG_STATE_HOME="$root/state" \
  BRIVANTOR_SYSTEM_SIGNATURES="$root/no-system-set" XDG_RUNTIME_DIR="$root/run"
mkdir -p "$HOME/files" "$root/bin" "$root/run"
chmod 700 "$root/run"
user="$XDG_DATA_HOME/Brivantor/clamav/database"
printf '%s' 'X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR' >"$HOME/files/eicar.com"
printf '%s' '-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*' >>"$HOME/files/eicar.com"
printf 'quarterly report\n' >"$HOME/files/report.doc"

# The user's set: the packaged one, and a signature that takes the report for a threat.
mkdir -p "$user"
cp "$(dirname "$BRIVANTOR")/clamav/database/"* "$user/"
echo "$(md5sum <"$HOME/files/report.doc" | cut -d' ' -f1):$(stat -c %s "$HOME/files/report.doc"):Report.FalseAlarm" \
  >"$user/false-alarm.hdb"
run "$BRIVANTOR" scan --quarantine "$HOME/files"
[ $code -eq 1 ] && [ ! -e "$HOME/files/eicar.com" ] && [ ! -e "$HOME/files/report.doc" ] ||
  fail "quarantine exit $code: $out $err"

# The update drops the false alarm's signature.
cat >"$root/bin/freshclam" <<SH
#!/bin/sh
rm -f "$user/false-alarm.hdb"
exit 0
SH
chmod +x "$root/bin/freshclam"
PATH="$root/bin:$PATH" run "$BRIVANTOR" update
[ $code -eq 0 ] || fail "update exit $code: $out $err"
grep -q "1 quarantined file is no longer detected" <<<"$err" || fail "not told: $err"

"$BRIVANTOR" quarantine list --json | python3 -c '
import json, sys
rows = {r["original_path"].rsplit("/", 1)[1]: r for r in json.load(sys.stdin)}
assert rows["report.doc"]["no_longer_detected"] is True, rows
assert rows["eicar.com"]["no_longer_detected"] is False, rows
' || fail "quarantine list --json"
"$BRIVANTOR" quarantine list | grep "report.doc" | grep -q "(no longer detected: may be restored)" ||
  fail "English list: $("$BRIVANTOR" quarantine list)"
LC_ALL=fr_FR.UTF-8 "$BRIVANTOR" quarantine list | grep "report.doc" | grep -q "(plus détecté : peut être restauré)" ||
  fail "French list: $(LC_ALL=fr_FR.UTF-8 "$BRIVANTOR" quarantine list)"
"$BRIVANTOR" quarantine list | grep "eicar.com" | grep -q "no longer" && fail "the threat is offered"
[ ! -e "$HOME/files/report.doc" ] || fail "restored without being asked"
echo "OK"
