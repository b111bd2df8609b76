#!/usr/bin/env bash
# A session bus that never answers must not stop the guard: verdicts and moves go on at their
# pace, notices that cannot go out are kept in the log and the history. Two such buses: a socket
# that accepts and never speaks, and a notification server that never replies.
set -euo pipefail
source "$(dirname "$0")/../support/guard_test_home.sh"
eicar='X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*'
downloads="$root/home/Downloads"

start_guard() {
  "$BRIVANTOR" guard --verbose >"$root/guard.out" 2>"$root/guard.err" &
  guard=$!
  pids+=($guard)
  wait_for 20 'grep -q "^{\"watching\"" "$root/guard.out"' || fail "the guard did not start"
}
infected_verdicts() { grep -c '"verdict":"infected"' "$root/guard.out" || true; }

# Three detections in a row, each with a notice the bus never takes: all three are judged and
# set aside within a few seconds, far less than one notice's time limit each.
three_detections_go_on() {
  local label=$1 started
  started=$(date +%s)
  for name in one two three; do printf '%s' "$eicar" >"$downloads/$label-$name.com"; done
  wait_for 4 '[ "$(ls "$downloads" | grep -c "^$label-")" = 0 ]' ||
    fail "$label: files still in Downloads after 4 s: $(ls "$downloads")"
  [ $(($(date +%s) - started)) -le 4 ] || fail "$label: too slow"
  kill -0 "$guard" || fail "$label: the guard died"
}

# 1. A socket that takes the connection and never says a word.
python3 - "$root/mute.socket" >"$root/mute.out" 2>&1 <<'PY' &
import socket, sys, time
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1])
server.listen(16)
print("ready", flush=True)
held = []
while True:
    connection, _ = server.accept()
    held.append(connection)
PY
pids+=($!)
wait_for 5 'grep -q ready "$root/mute.out"' || fail "no mute socket"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$root/mute.socket"
start_guard
three_detections_go_on mute
[ "$(infected_verdicts)" = 3 ] || fail "mute bus: $(infected_verdicts) verdicts"
# The notices went nowhere: the log says so once each has run out of time.
wait_for 30 '[ "$(grep -c "notice not delivered" "$root/guard.err")" -ge 3 ]' ||
  fail "undelivered notices not in the log"
"$BRIVANTOR" history --json | python3 -c '
import json, sys
records = json.load(sys.stdin)
records = records.get("records", records) if isinstance(records, dict) else records
assert sum(1 for r in records if r.get("who") == "guard" and r.get("kind") == "quarantine") == 3, records
assert any("notice not delivered" in e for r in records for e in r.get("errors", [])), records' ||
  fail "history"
kill -TERM "$guard"
wait_for 10 '! kill -0 "$guard" 2>/dev/null' || fail "the guard did not end on a mute bus"

# 2. A real bus where the notification server owns its name and never replies.
start_private_session_bus "$root"
"$FAKE_NOTIFICATION_SERVER" "$root/notified" --never-reply >"$root/server.out" &
pids+=($!)
wait_for 5 'grep -q ready "$root/server.out"' || fail "the notification server did not start"
start_guard
three_detections_go_on silent
[ "$(infected_verdicts)" = 3 ] || fail "silent server: $(infected_verdicts) verdicts"
kill -TERM "$guard"
wait_for 15 '! kill -0 "$guard" 2>/dev/null' || fail "the guard did not end with a silent server"
echo ok
