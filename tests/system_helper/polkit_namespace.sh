#!/usr/bin/env bash
# Runs inside a private mount namespace (see system_helper_polkit.sh): the system's folders the
# test needs are replaced there by the test's own, so nothing outside the namespace changes.
#   polkit_namespace.sh SCRATCH HELPER POLICY
set -euo pipefail
scratch=$1 helper=$2 policy=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

mount --make-rprivate /

# The helper where the actions name it: /usr/libexec keeps its own entries beside it.
mkdir -p "$scratch/libexec.upper/brivantor" "$scratch/libexec.work"
install -m 0755 "$helper" "$scratch/libexec.upper/brivantor/brivantor-system"
mount -t overlay overlay \
  -o "lowerdir=/usr/libexec,upperdir=$scratch/libexec.upper,workdir=$scratch/libexec.work" /usr/libexec

# The installed actions with ours, and one rule: the test user may run the logs job.
mkdir -p "$scratch/actions" "$scratch/rules"
cp /usr/share/polkit-1/actions/*.policy "$scratch/actions/"
cp "$policy" "$scratch/actions/"
mount --bind "$scratch/actions" /usr/share/polkit-1/actions
cat >"$scratch/rules/10-brivantor-test.rules" <<'RULES'
polkit.addRule(function (action, subject) {
  if (action.id == "com.brivantor.system.logs" && subject.user == "nobody") {
    return polkit.Result.YES;
  }
});
RULES
mount --bind "$scratch/rules" /etc/polkit-1/rules.d

# The fixed folders the jobs act on, as fixtures.
mount --bind "$scratch/var-log" /var/log
mount --bind "$scratch/apt-archives" /var/cache/apt/archives

# A system bus of the test's own, where pkexec and polkitd meet.
mkdir -p "$scratch/run-dbus"
mount --bind "$scratch/run-dbus" /run/dbus
dbus-daemon --system --fork --nopidfile --print-pid=3 3>"$scratch/dbus.pid"
for _ in $(seq 50); do [ -S /run/dbus/system_bus_socket ] && break; sleep 0.1; done
/usr/lib/polkit-1/polkitd --no-debug >"$scratch/polkitd.log" 2>&1 &
echo $! >"$scratch/polkitd.pid"
for _ in $(seq 100); do
  pkaction --action-id com.brivantor.system.logs >/dev/null 2>&1 && break
  sleep 0.1
done

# The actions as polkitd read them.
pkaction --verbose --action-id com.brivantor.system.journal >"$scratch/pkaction.txt" 2>&1 ||
  { cat "$scratch/polkitd.log" "$scratch/pkaction.txt" >&2; fail "pkaction"; }

as_user() {
  (cd / && env -i PATH="/tmp/evil:/usr/bin:/bin" XDG_CONFIG_HOME=/tmp/evil LANG=fr_FR.UTF-8 \
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@")
}
set +e
as_user pkexec /usr/libexec/brivantor/brivantor-system logs >"$scratch/granted.json" 2>"$scratch/granted.err"
echo $? >"$scratch/granted.code"
as_user pkexec /usr/libexec/brivantor/brivantor-system package-cache \
  >"$scratch/refused.json" 2>"$scratch/refused.err"
echo $? >"$scratch/refused.code"
as_user pkexec /usr/libexec/brivantor/brivantor-system logs "--test-root=$scratch/elsewhere" \
  >"$scratch/test-root.json" 2>"$scratch/test-root.err"
echo $? >"$scratch/test-root.code"
set -e

kill "$(cat "$scratch/polkitd.pid")" "$(cat "$scratch/dbus.pid")" 2>/dev/null || true
