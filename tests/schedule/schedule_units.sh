#!/usr/bin/env bash
# Schedules from the command line: the units they write pass systemd's own check, their ExecStart
# line run by hand does the job and tells its result, and they are listed and removed.
set -euo pipefail
: "${BRIVANTOR:?path to the program}" "${FAKE_NOTIFICATION_SERVER:?path to the fake server}"
source "$(dirname "$0")/../support/schedule_test_home.sh"
# No user manager answers on this bus-less machine: a private bus, and no systemd of the user.
start_private_session_bus "$root"
start_fake_notification_server "$root"

# A folder whose name holds what systemd would otherwise expand or split.
target="$root/home/My \$HOME 100% \"odd\""
mkdir -p "$target"
printf '%s' 'X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*' >"$target/eicar.com"

out=$("$BRIVANTOR" schedule scan "$target" --weekly) || fail "schedule scan: exit $?"
grep -q "^not active yet: Units written but not active yet: .*systemctl --user daemon-reload && systemctl --user enable --now brivantor-scan-path-" <<<"$out" ||
  fail "no plain activation message: $out"
"$BRIVANTOR" schedule clean logs temp --monthly >/dev/null || fail "schedule clean"
"$BRIVANTOR" schedule scan quick --daily >/dev/null || fail "schedule quick"
# The same job again takes the new period, in the same units.
"$BRIVANTOR" schedule scan quick --monthly >/dev/null || fail "schedule quick again"
[ "$(ls "$units" | wc -l)" = 6 ] || fail "units: $(ls "$units")"
grep -qx 'OnCalendar=monthly' "$units/brivantor-scan-quick.timer" || fail "period not replaced"
# Without a period nothing is written: a default would silently replace the period chosen before.
for case in 'C|--daily, --weekly or --monthly' 'fr_FR.UTF-8|indiquez une période'; do
  set +e
  err=$(LANG=${case%%|*} "$BRIVANTOR" schedule scan quick 2>&1 >/dev/null)
  code=$?
  set -e
  [ "$code" = 2 ] && grep -qF -- "${case#*|}" <<<"$err" || fail "a schedule without a period: exit $code: $err"
done
"$BRIVANTOR" schedule clean logs 2>/dev/null && fail "a cleaning without a period was scheduled"
grep -qx 'OnCalendar=monthly' "$units/brivantor-scan-quick.timer" || fail "the period changed without one given"
for timer in "$units"/*.timer; do
  grep -qx 'Persistent=true' "$timer" || fail "$timer is not persistent"
done
(cd "$units" && systemd-analyze --user verify ./*.timer ./*.service) || fail "systemd-analyze verify"
for service in "$units"/*.service; do
  grep -qx "ConditionPathExists=$(dirname "$(readlink -f "$BRIVANTOR")")/brivantor" "$service" &&
    grep -q '^TimeoutStartSec=[0-9]' "$service" || fail "$service: no guard on the program or no time limit"
done

"$BRIVANTOR" schedule list --json | python3 -c '
import json, sys
rows = {r["name"]: r for r in json.load(sys.stdin)}
assert sorted(rows) == ["brivantor-clean-logs-temp", "brivantor-scan-path-" + sys.argv[2], "brivantor-scan-quick"], rows
path = rows["brivantor-scan-path-" + sys.argv[2]]
assert (path["work"], path["targets"], path["period"]) == ("scan", [sys.argv[1]], "weekly"), path
assert rows["brivantor-scan-quick"]["period"] == "monthly"
assert rows["brivantor-clean-logs-temp"]["targets"] == ["logs", "temp"]
' "$target" "$(ls "$units" | sed -n 's/^brivantor-scan-path-\(.*\)\.timer$/\1/p')" || fail "list"

# ExecStart run by hand, split and unescaped as systemd does, in the unit's environment.
service=$(ls "$units"/brivantor-scan-path-*.service)
line=$(sed -n 's/^ExecStart=//p' "$service")
environment=$(sed -n 's/^Environment=//p' "$service")
set +e
python3 - "$line" "$environment" <<'PY'
import os, shlex, subprocess, sys
words = [w.replace("%%", "%").replace("$$", "$") for w in shlex.split(sys.argv[1])]
name, value = sys.argv[2].split("=", 1)
sys.exit(subprocess.run(words, env={**os.environ, name: value}, stdout=subprocess.DEVNULL).returncode)
PY
code=$?
set -e
[ "$code" = 1 ] || fail "the scheduled scan ended with $code"
grep -qx 'SuccessExitStatus=1' "$service" || fail "a scan that found something counts as failed"
[ ! -e "$target/eicar.com" ] || fail "the scheduled scan left the virus in place"
"$BRIVANTOR" quarantine list --json | grep -q 'eicar.com' || fail "not quarantined"
wait_for 5 'grep -q "Scheduled scan finished" "$root/notified"' || fail "no notification: $(cat "$root/notified" 2>/dev/null)"
grep -q '"body":"1 file(s) moved to the quarantine."' "$root/notified" ||
  fail "notification: $(cat "$root/notified")"

"$BRIVANTOR" schedule remove brivantor-scan-quick >/dev/null || fail "remove"
# Refusals are said in the person's language.
for case in "en_US.UTF-8|Unknown schedule: brivantor-scan-quick" \
  "fr_FR.UTF-8|Planification inconnue: brivantor-scan-quick"; do
  set +e
  err=$(LANG=${case%%|*} "$BRIVANTOR" schedule remove brivantor-scan-quick 2>&1 >/dev/null)
  code=$?
  set -e
  [ "$code" = 1 ] && [ "$err" = "brivantor: ${case#*|}" ] || fail "remove again: exit $code: $err"
done
# Units a person wrote under the program's prefix are neither removed nor replaced.
printf '[Unit]\nDescription=my backup\n\n[Timer]\nOnCalendar=daily\n' >"$units/brivantor-backup.timer"
printf '[Unit]\nDescription=my quick scan\n\n[Timer]\nOnCalendar=hourly\n' >"$units/brivantor-scan-quick.timer"
cp "$units/brivantor-backup.timer" "$root/backup.before"
cp "$units/brivantor-scan-quick.timer" "$root/quick.before"
for case in "en_US.UTF-8|Unknown schedule: brivantor-backup" \
  "fr_FR.UTF-8|Planification inconnue: brivantor-backup"; do
  set +e
  err=$(LANG=${case%%|*} "$BRIVANTOR" schedule remove brivantor-backup 2>&1 >/dev/null)
  code=$?
  set -e
  [ "$code" = 1 ] && [ "$err" = "brivantor: ${case#*|}" ] ||
    fail "hand-written unit removed: exit $code: $err"
done
set +e
err=$(LANG=en_US.UTF-8 "$BRIVANTOR" schedule scan quick --daily 2>&1 >/dev/null)
code=$?
set -e
[ "$code" = 1 ] && [ "$err" = "brivantor: Cannot write $units/brivantor-scan-quick.timer: a unit written by hand (left as it is)" ] ||
  fail "hand-written unit replaced: exit $code: $err"
cmp -s "$units/brivantor-backup.timer" "$root/backup.before" &&
  cmp -s "$units/brivantor-scan-quick.timer" "$root/quick.before" || fail "a hand-written unit changed"
[ ! -e "$units/brivantor-scan-quick.service" ] || fail "a service was written beside a hand-written timer"
rm "$units/brivantor-backup.timer" "$units/brivantor-scan-quick.timer"

set +e
err=$(LANG=en_US.UTF-8 "$BRIVANTOR" schedule scan relative/path --weekly 2>&1 >/dev/null)
set -e
[ "$err" = "brivantor: Invalid scan target (quick, full or an absolute path): relative/path" ] ||
  fail "relative target: $err"
[ ! -e "$units/brivantor-scan-quick.timer" ] && [ ! -e "$units/brivantor-scan-quick.service" ] ||
  fail "units left after remove"
"$BRIVANTOR" schedule remove brivantor-scan-quick 2>/dev/null && fail "removed twice"
"$BRIVANTOR" schedule remove ../../etc 2>/dev/null && fail "removed outside the units"
"$BRIVANTOR" schedule scan relative/path --daily 2>/dev/null && fail "a relative path was scheduled"
"$BRIVANTOR" schedule clean nothing --daily 2>/dev/null && fail "an unknown category was scheduled"
"$BRIVANTOR" schedule scan quick --daily --weekly 2>/dev/null && fail "two periods at once"
# A schedule of one cleaner's row is named after the row, dot included, and goes as it came.
"$BRIVANTOR" schedule clean chromium.cache --weekly >/dev/null || fail "schedule a row"
[ -e "$units/brivantor-clean-chromium.cache.timer" ] || fail "the row's timer: $(ls "$units")"
"$BRIVANTOR" schedule remove brivantor-clean-chromium.cache >/dev/null || fail "remove a row's schedule"
[ ! -e "$units/brivantor-clean-chromium.cache.timer" ] || fail "the row's timer stayed"
"$BRIVANTOR" schedule remove brivantor-.. 2>/dev/null && fail "a dotted name left the units"
echo ok
