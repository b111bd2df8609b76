#!/usr/bin/env bash
# The helper started the way the desktop starts it: pkexec as an ordinary user, asking a polkitd
# of the test's own on a system bus of its own, with a rule that grants that user one job. The
# granted job runs as root on its fixed folders (fixtures mounted there in a private mount
# namespace), the other job is refused and changes nothing, and the helper's environment is its
# own, whatever the caller's was.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(dirname "$BRIVANTOR")"
helper="$build/brivantor-system"
policy="$build/packaging/com.brivantor.system.policy"
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

[ "$(id -u)" -eq 0 ] || skip "polkitd, a system bus and mounts need root"
for tool in pkexec pkaction dbus-daemon setpriv unshare /usr/lib/polkit-1/polkitd; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps)"
done
unshare --mount true 2>/dev/null || skip "no mount namespace can be made here"
getent passwd nobody >/dev/null || skip "no user nobody"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/brivantor-polkit.XXXXXX")
chmod 755 "$scratch"
cleanup() {
  for daemon in polkitd dbus; do
    if [ -f "$scratch/$daemon.pid" ]; then kill "$(cat "$scratch/$daemon.pid")" 2>/dev/null || true; fi
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

mkdir -p "$scratch/var-log/apt" "$scratch/apt-archives/partial"
echo live >"$scratch/var-log/syslog"
echo rotated >"$scratch/var-log/syslog.1"
echo rotated >"$scratch/var-log/apt/history.log.1.gz"
echo package >"$scratch/apt-archives/fixture_1.0_all.deb"
echo package >"$scratch/apt-archives/partial/fixture_2.0_all.deb"
: >"$scratch/apt-archives/lock"
(cd "$scratch" && find var-log apt-archives | sort) >"$scratch/before.txt"

unshare --mount bash "$here/../system_helper/polkit_namespace.sh" "$scratch" "$helper" "$policy" ||
  { cat "$scratch/polkitd.log" 2>/dev/null >&2; fail "the namespace's set-up"; }

grep -q 'implicit active:.*auth_admin_keep' "$scratch/pkaction.txt" ||
  fail "the journal action as polkitd reads it: $(cat "$scratch/pkaction.txt")"

echo "== granted: the logs job runs as root with its own environment"
[ "$(cat "$scratch/granted.code")" = 0 ] ||
  fail "granted job exit $(cat "$scratch/granted.code"): $(cat "$scratch/granted.err")"
granted=$(cat "$scratch/granted.json")
python3 - "$granted" <<'PY' || fail "granted answer: $granted"
import json, sys
answer = json.loads(sys.argv[1])
assert answer["uid"] == 0, answer
assert answer["caller_uid"] == 65534, answer
assert answer["environment"] == ["PATH", "LC_ALL"], answer
assert answer["files_deleted"] == 2 and answer["status"] == "done", answer
PY
[ -f "$scratch/var-log/syslog" ] || fail "the live log went"
[ ! -e "$scratch/var-log/syslog.1" ] && [ ! -e "$scratch/var-log/apt/history.log.1.gz" ] ||
  fail "rotated logs stayed"

echo "== not granted: refused, nothing changed"
code=$(cat "$scratch/refused.code")
[ "$code" = 126 ] || [ "$code" = 127 ] || fail "ungranted job exit $code: $(cat "$scratch/refused.json")"
[ ! -s "$scratch/refused.json" ] || fail "the ungranted job answered: $(cat "$scratch/refused.json")"
for file in fixture_1.0_all.deb partial/fixture_2.0_all.deb lock; do
  [ -f "$scratch/apt-archives/$file" ] || fail "$file went without authorisation"
done

echo "== a test root is refused when pkexec started the helper"
[ "$(cat "$scratch/test-root.code")" = 2 ] || fail "test root accepted: $(cat "$scratch/test-root.json")"
grep -q 'refused' "$scratch/test-root.json" || fail "test root answer: $(cat "$scratch/test-root.json")"
echo "system helper under polkit: ok"
