#!/usr/bin/env bash
# Settings' automatic scanning schedules the quick scan every N hours through the schedule
# commands: the timer's calendar lines pass systemd's own check and fire N hours apart, the
# listing gives the interval back, the same job again takes the new interval, and it is removed.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
source "$(dirname "$0")/../support/schedule_test_home.sh"
# No user manager answers here: the units are written, not started.
start_private_session_bus "$root"

every() {  # every HOURS: schedules the quick scan and prints the answer
  "$BRIVANTOR" call add_schedule_cmd \
    "{\"work\":\"scan\",\"targets\":[\"quick\"],\"period\":\"hours\",\"hours\":$1}"
}
# The hours between the timer's next elapses, as systemd computes them.
gaps() {
  mapfile -t lines < <(sed -n 's/^OnCalendar=//p' "$units/brivantor-scan-quick.timer")
  systemd-analyze calendar --iterations=30 "${lines[@]}" |
    sed -n 's/^ *\(Next elapse\|Iter\. #[0-9]*\): \(.*\)$/\2/p' |
    python3 -c '
import sys
from datetime import datetime, timedelta
times = sorted({datetime.strptime(l.strip()[4:23], "%Y-%m-%d %H:%M:%S") for l in sys.stdin})
# Each line has its own thirty elapses: only the weeks every line reaches are compared.
times = [t for t in times if t < times[0] + timedelta(weeks=20)]
print(" ".join(sorted({str(int((b - a).total_seconds() // 3600)) for a, b in zip(times, times[1:])})))'
}

for hours in 6 5 48; do
  every "$hours" >/dev/null || fail "every $hours hours"
  (cd "$units" && systemd-analyze --user verify ./brivantor-scan-quick.timer \
    ./brivantor-scan-quick.service) || fail "systemd-analyze verify, every $hours hours"
  grep -qx 'Persistent=true' "$units/brivantor-scan-quick.timer" || fail "not persistent"
  case $hours in
    6) [ "$(gaps)" = "6" ] || fail "6 hours: gaps $(gaps)" ;;
    # Counted from each Monday midnight: only the week's last gap is shorter.
    5) [ "$(gaps)" = "3 5" ] || fail "5 hours: gaps $(gaps)" ;;
    48) [ "$(gaps)" = "24 48" ] || fail "48 hours: gaps $(gaps)" ;;
  esac
done
[ "$(ls "$units" | wc -l)" = 2 ] || fail "one job, two units: $(ls "$units")"

"$BRIVANTOR" call list_schedules_cmd | python3 -c '
import json, sys
rows = json.load(sys.stdin)
assert [(r["name"], r["period"], r["hours"]) for r in rows] == [("brivantor-scan-quick", "hours", 48)], rows
' || fail "list"

"$BRIVANTOR" schedule list | grep -q '^brivantor-scan-quick  every 48 hours  ' ||
  fail "schedule list: $("$BRIVANTOR" schedule list)"

for refused in 0 169; do
  if every "$refused" >/dev/null 2>&1; then fail "every $refused hours accepted"; fi
done
"$BRIVANTOR" call remove_schedule_cmd '{"name":"brivantor-scan-quick"}' >/dev/null || fail "remove"
[ -z "$(ls "$units")" ] || fail "units left: $(ls "$units")"
echo "schedule interval: ok"
