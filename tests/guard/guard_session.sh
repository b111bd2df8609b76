#!/usr/bin/env bash
# The guard in a session of its own: a private session bus with a notification server that
# records what it is sent, and a home with a downloads folder.
set -euo pipefail
source "$(dirname "$0")/../support/guard_test_home.sh"
# A bus of its own: only the fake notification server answers on it.
start_private_session_bus "$root"
start_fake_notification_server "$root"

eicar='X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*'
downloads="$root/home/Downloads"
start_guard() {
  "$BRIVANTOR" guard --verbose >"$root/guard.out" 2>"$root/guard.err" &
  guard=$!
  pids+=($guard)
  wait_for 20 'grep -q "^{\"watching\"" "$root/guard.out"' || fail "the guard did not start"
}
verdicts_for() { grep -c "\"path\":\"$1\"" "$root/guard.out" || true; }

start_guard
grep -qF "{\"watching\":[\"$downloads\"]}" "$root/guard.out" || fail "watching $(head -1 "$root/guard.out")"

# One guard per user.
"$BRIVANTOR" guard >/dev/null 2>"$root/second.err" && fail "a second guard started"
[ $? -eq 1 ] || true
"$BRIVANTOR" guard --status >"$root/status" || fail "status of a running guard: exit $?"
grep -q "^running (pid $guard)" "$root/status" || fail "status: $(cat "$root/status")"

# The test virus saved into the folder: set aside and notified, critical, with its actions.
printf '%s' "$eicar" >"$downloads/invoice.com"
wait_for 10 '[ -s "$root/notified" ]' || fail "no notification"
[ ! -e "$downloads/invoice.com" ] || fail "the virus is still in the downloads folder"
python3 - "$root/notified" "$downloads/invoice.com" <<'PY' || fail "notification $(cat "$root/notified")"
import json, sys
calls = [json.loads(line) for line in open(sys.argv[1])]
assert len(calls) == 1, calls
call = calls[0]
assert call["app"] == "Brivantor" and call["urgency"] == 2, call
assert call["summary"] == "Threat found: Brivantor.Test.EICAR.UNOFFICIAL", call
assert call["body"] == sys.argv[2] + " was moved to the quarantine.", call
assert call["actions"] == ["show", "Show", "restore", "Restore"], call
PY
"$BRIVANTOR" quarantine list --json | python3 -c '
import json, sys
rows = json.load(sys.stdin)
assert [r["original_path"] for r in rows] == [sys.argv[1]], rows' "$downloads/invoice.com" ||
  fail "quarantine listing"
# The detection is in the history, started by the guard.
"$BRIVANTOR" history --json | python3 -c '
import json, sys
text = sys.stdin.read()
records = json.loads(text)
records = records.get("records", records) if isinstance(records, dict) else records
assert any(r.get("who") == "guard" and r.get("kind") == "quarantine" and
           any(d.get("path") == sys.argv[1] for d in r.get("detections", []))
           for r in records), text' "$downloads/invoice.com" || fail "no history record of the guard"

# A kept file is not scanned: the file written after it is, and the kept one stays untouched.
"$BRIVANTOR" keep add "$downloads/kept-*.com" >/dev/null || fail "keep add"
printf '%s' "$eicar" >"$downloads/kept-invoice.com"
printf 'plain' >"$downloads/after-kept.txt"
wait_for 10 '[ "$(verdicts_for "$downloads/after-kept.txt")" = 1 ]' || fail "after-kept.txt not scanned"
sleep 0.5
[ "$(verdicts_for "$downloads/kept-invoice.com")" = 0 ] || fail "a kept file was scanned"
[ -e "$downloads/kept-invoice.com" ] || fail "a kept file was moved"
[ "$(wc -l <"$root/notified")" = 1 ] || fail "a kept file was notified: $(cat "$root/notified")"
"$BRIVANTOR" keep remove "$downloads/kept-*.com" >/dev/null || fail "keep remove"
rm -f "$downloads/kept-invoice.com"

# A partial download renamed to its final name: scanned once, under its final name only.
head -c 300000 /dev/urandom >"$downloads/setup.bin.part"
mv "$downloads/setup.bin.part" "$downloads/setup.bin"
wait_for 10 '[ "$(verdicts_for "$downloads/setup.bin")" = 1 ]' || fail "setup.bin not scanned"
sleep 0.5
[ "$(verdicts_for "$downloads/setup.bin")" = 1 ] || fail "setup.bin scanned more than once"
[ "$(verdicts_for "$downloads/setup.bin.part")" = 0 ] || fail "the .part file was scanned"
# Nothing unchanged is scanned again: a file closed without a change, a link, a folder.
: >>"$downloads/setup.bin"
ln -s /etc/passwd "$downloads/passwords"
mkdir "$downloads/folder"
sleep 1
[ "$(verdicts_for "$downloads/setup.bin")" = 1 ] || fail "an unchanged file was scanned again"
[ "$(verdicts_for "$downloads/passwords")" = 0 ] || fail "a link was followed"

# A burst larger than the system's event queue while the guard cannot read: the queue overflows,
# the folder is looked through, and no file is missed.
limit=$(cat /proc/sys/fs/inotify/max_queued_events 2>/dev/null || echo 16384)
count=$((limit + 1000))
[ "$count" -le 70000 ] || count=70000
kill -STOP "$guard"
mkdir "$root/burst"
(cd "$root/burst" && seq -f "f%g.txt" 1 "$count" | xargs touch)
# Moved in one by one, each an event of its own.
find "$root/burst" -name 'f*.txt' -print0 | xargs -0 mv -t "$downloads"
kill -CONT "$guard"
wait_for 240 '[ "$(grep -c "/Downloads/f[0-9]*\.txt\",\"verdict\":\"clean\"" "$root/guard.out")" -ge "$count" ]' ||
  fail "burst: $(grep -c '/Downloads/f[0-9]*\.txt' "$root/guard.out") of $count files scanned"
missing=$(python3 - "$root/guard.out" "$downloads" "$count" <<'PY'
import json, sys
seen = set()
for line in open(sys.argv[1]):
    row = json.loads(line)
    if row.get("verdict") == "clean": seen.add(row["path"])
print(sum(1 for i in range(1, int(sys.argv[3]) + 1) if f"{sys.argv[2]}/f{i}.txt" not in seen))
PY
)
[ "$missing" = 0 ] || fail "burst: $missing files missed"
find "$downloads" -name 'f*.txt' -delete

# A signature update is picked up without a restart.
database="$root/data/Brivantor/clamav/database"
printf 'Local.Test.Marker:0:*:%s\n' "$(printf 'brivantor-guard-marker' | od -An -tx1 | tr -d ' \n')" \
  >"$root/marker.ndb"
mv "$root/marker.ndb" "$database/marker.ndb"
sleep 3.5
printf 'xx brivantor-guard-marker xx' >"$downloads/marked.txt"
wait_for 10 'grep -q "marked.txt\",\"verdict\":\"infected\",\"threat\":\"Local.Test.Marker" "$root/guard.out"' ||
  fail "the new signature was not loaded"

# No notification server: the detection goes to stderr and the guard lives on.
kill "$notification_server"
wait "$notification_server" 2>/dev/null || true
printf '%s' "$eicar" >"$downloads/again.com"
wait_for 10 'grep -q "again.com was moved to the quarantine" "$root/guard.err"' ||
  fail "no fallback message on stderr"
kill -0 "$guard" || fail "the guard died without a notification server"

# Ended as asked: exit 0, the lock free again.
kill -TERM "$guard"
wait "$guard" || fail "the guard ended with $?"
"$BRIVANTOR" guard --status >/dev/null && fail "status says running after the end"

# Settings: turning the guard on writes the autostart entry and starts a guard; notify only
# leaves the file in place; turning it off removes the entry and the guard ends by itself.
"$FAKE_NOTIFICATION_SERVER" "$root/notified2" >"$root/server2.out" &
pids+=($!)
wait_for 5 'grep -q ready "$root/server2.out"' || fail "the notification server did not start again"
"$BRIVANTOR" call set_guard_settings_cmd '{"enabled":true,"action":"notify"}' >"$root/set.out" ||
  fail "set: $(cat "$root/set.out")"
entry="$root/config/autostart/com.brivantor.guard.desktop"
grep -qxF "Exec=$BRIVANTOR guard" "$entry" || fail "autostart entry: $(cat "$entry")"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry" || fail "entry invalid"; fi
wait_for 20 '"$BRIVANTOR" guard --status >/dev/null' || fail "no guard started from Settings"
sleep 1
printf '%s' "$eicar" >"$downloads/kept.com"
wait_for 10 '[ -s "$root/notified2" ]' || fail "notify only: no notification"
grep -q 'kept.com was left in place' "$root/notified2" || fail "notify only: $(cat "$root/notified2")"
[ -e "$downloads/kept.com" ] || fail "notify only moved the file"
"$BRIVANTOR" call set_guard_settings_cmd '{"enabled":false}' >/dev/null || fail "turning off"
[ ! -e "$entry" ] || fail "the autostart entry stayed"
wait_for 10 '! "$BRIVANTOR" guard --status >/dev/null' || fail "the guard did not end when turned off"
echo ok
