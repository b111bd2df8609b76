#!/usr/bin/env bash
# The optimizer's five commands through the command line, with autostart folders of its own.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
root=$(mktemp -d)
sleeper=""
cleanup() {
  if [ -n "$sleeper" ]; then kill -9 "$sleeper" 2>/dev/null || true; fi
  rm -rf "$root"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$root/config" XDG_CONFIG_DIRS="$root/xdg"
mkdir -p "$root/xdg/autostart"
printf '[Desktop Entry]\nType=Application\nName=Agent\nExec=/usr/lib/agent --tray\n' \
  >"$root/xdg/autostart/agent.desktop"
printf 'secret\n' >"$root/outside.desktop"
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$("$BRIVANTOR" call get_system_performance_cmd 2>/dev/null) || fail "performance exit $?"
python3 - "$out" <<'PY' || fail "performance answer $out"
import json, sys
figures = json.loads(sys.argv[1])
assert list(figures) == ["cpu_usage", "memory_usage", "disk_usage"], figures
for key, value in figures.items():
    assert 0 <= value <= 100, (key, value)
PY

out=$("$BRIVANTOR" call get_memory_hogs_cmd 2>/dev/null) || fail "memory hogs exit $?"
python3 - "$out" <<'PY' || fail "memory hogs answer $out"
import json, sys
hogs = json.loads(sys.argv[1])
assert len(hogs) <= 10, hogs
for hog in hogs:
    assert list(hog) == ["name", "pid", "memory_mb", "memory_percent", "access"], hog
    assert hog["memory_mb"] > 50, hog
    assert hog["access"] in ("own", "other_user", "session"), hog
assert [h["memory_mb"] for h in hogs] == sorted((h["memory_mb"] for h in hogs), reverse=True)
PY

out=$("$BRIVANTOR" call get_startup_programs_cmd 2>/dev/null) || fail "startup exit $?"
# An entry of the machine's folder is started for every user; people know it by its Name.
listed='[{"name":"agent","path":"/usr/lib/agent","enabled":true,"size":0,"display_name":"Agent","system_wide":true,"desktop_service":false}]'
[ "$out" = "$listed" ] || fail "startup answer $out"

set +e
out=$("$BRIVANTOR" call disable_startup_program_cmd '{"name":"../../outside"}' 2>/dev/null)
[ $? -eq 1 ] && [ "$out" = '"Failed to disable startup program: ../../outside"' ] ||
  fail "traversal name: $out"
out=$("$BRIVANTOR" call kill_process_cmd '{"pid":0}' 2>/dev/null)
[ $? -eq 1 ] && [ "$out" = '"Invalid process id: 0"' ] || fail "pid 0: $out"
out=$("$BRIVANTOR" call kill_process_cmd '{"pid":4294967295}' 2>/dev/null)
[ $? -eq 1 ] && [ "$out" = '"Invalid process id: 4294967295"' ] || fail "pid -1: $out"
out=$("$BRIVANTOR" call kill_process_cmd '{"pid":-1}' 2>/dev/null)
[ $? -eq 1 ] && [[ "$out" == '"invalid args `pid` for command `kill_process_cmd`: '* ]] ||
  fail "negative pid: $out"
set -e
[ "$(cat "$root/outside.desktop")" = secret ] || fail "a file outside the folders changed"
[ ! -e "$root/config" ] || fail "a refused name created the user folder"

out=$("$BRIVANTOR" call disable_startup_program_cmd '{"name":"agent"}' 2>/dev/null) ||
  fail "disable exit $?"
[ "$out" = null ] || fail "disable answer $out"
grep -qx 'Hidden=true' "$root/config/autostart/agent.desktop" || fail "no Hidden mark"
grep -qx 'Exec=/usr/lib/agent --tray' "$root/config/autostart/agent.desktop" || fail "entry lost"
out=$("$BRIVANTOR" call get_startup_programs_cmd 2>/dev/null)
[ "$out" = "${listed/\"enabled\":true/\"enabled\":false}" ] || fail "disabled entry not listed as off: $out"
# Switching it back on leaves the user's folder as it was.
out=$("$BRIVANTOR" call enable_startup_program_cmd '{"name":"agent"}' 2>/dev/null) ||
  fail "enable exit $?"
[ "$out" = null ] || fail "enable answer $out"
[ ! -e "$root/config/autostart/agent.desktop" ] || fail "the user's copy stayed"
out=$("$BRIVANTOR" call get_startup_programs_cmd 2>/dev/null)
[ "$out" = "$listed" ] || fail "enabled entry: $out"

sleep 60 &
sleeper=$!
out=$("$BRIVANTOR" call kill_process_cmd "{\"pid\":$sleeper}" 2>/dev/null) || fail "kill exit $?"
[ "$out" = null ] || fail "kill answer $out"
set +e
wait "$sleeper"; status=$?
set -e
sleeper=""
[ $status -eq 137 ] || fail "child ended with $status, not by SIGKILL"
echo "optimizer command line: ok"
