#!/usr/bin/env bash
# brivantor clean --system on a fixture system (the helper's test root): the preview lists each
# job whose tool is here, with the size after authorisation where only the job can know it; run
# by root the named jobs take exactly what the preview listed and the history keeps one record
# per job; run by an ordinary user without a polkit that agrees, the job is "not authorised" and
# nothing changes.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brivantor-system-clean.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
unset BRIVANTOR_RUN_BY
root=$scratch/root
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
  XDG_STATE_HOME="$scratch/state" XDG_DATA_HOME="$scratch/data" BRIVANTOR_SYSTEM_TEST_ROOT="$root"
mkdir -p "$HOME" "$root/var/log" "$root/var/cache/apt/archives/partial" "$root/var/crash" "$root/usr/bin"
echo live >"$root/var/log/syslog"
echo rotated >"$root/var/log/syslog.1"
echo package >"$root/var/cache/apt/archives/fixture_1.0_all.deb"
echo young >"$root/var/crash/_usr_bin_x.0.crash"
# flatpak's stand-in: which runtimes are unused only flatpak says, when it removes them.
printf '#!/bin/sh\nexit 0\n' >"$root/usr/bin/flatpak"
chmod +x "$root/usr/bin/flatpak"
json() { python3 -c "import json,sys; a=json.load(sys.stdin); print($1)"; }

echo "== preview without privilege"
preview=$("$BRIVANTOR" clean --system --preview --json)
[ "$(json '[j["id"] for j in a["jobs"]]' <<<"$preview")" = "['packages', 'journal', 'logs', 'crashes', 'flatpak']" ] ||
  fail "jobs offered (snap is not installed here): $preview"
[ "$(json '[(j["files_count"], j["size_known"]) for j in a["jobs"] if j["id"] == "logs"]' <<<"$preview")" = "[(1, True)]" ] ||
  fail "logs preview: $preview"
"$BRIVANTOR" clean --system --preview | grep -q 'flatpak .*size known after authorisation' ||
  fail "the unknown size is not said: $("$BRIVANTOR" clean --system --preview)"

echo "== refused names"
set +e
"$BRIVANTOR" clean --system logs bogus >/dev/null 2>&1; code=$?
set -e
[ "$code" = 2 ] || fail "unknown job exit $code"
[ -f "$root/var/log/syslog.1" ] || fail "an unknown name let a job run"

if [ "$(id -u)" -eq 0 ] && getent passwd nobody >/dev/null; then
  echo "== an ordinary user without polkit's agreement: not authorised, nothing changed"
  chmod 755 "$scratch"
  mkdir -p "$scratch/nobody"
  chown 65534 "$scratch/nobody"
  set +e
  out=$(cd / && setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$scratch/nobody" \
    XDG_STATE_HOME="$scratch/nobody/state" XDG_CONFIG_HOME="$scratch/nobody/config" \
    XDG_CACHE_HOME="$scratch/nobody/cache" XDG_DATA_HOME="$scratch/nobody/data" \
    "$BRIVANTOR" clean --system logs 2>&1)
  code=$?
  set -e
  if [ "$code" = 126 ] && grep -q 'Permission denied' <<<"$out"; then
    echo "(the build folder is closed to other users: not run)"
  else
    [ "$code" = 1 ] || fail "refused job exit $code: $out"
    grep -q 'not authorised' <<<"$out" || fail "refusal not said: $out"
    [ -f "$root/var/log/syslog.1" ] || fail "a refused job changed the logs"
  fi

  echo "== root: the jobs run straight away, each recorded"
  out=$("$BRIVANTOR" clean --system logs packages crashes) || fail "root clean: $out"
  grep -Eq '^logs +1 .* done$' <<<"$out" || fail "logs row: $out"
  grep -Eq '^packages +1 .* done$' <<<"$out" || fail "packages row: $out"
  [ ! -e "$root/var/log/syslog.1" ] && [ ! -e "$root/var/cache/apt/archives/fixture_1.0_all.deb" ] ||
    fail "files stayed"
  [ -f "$root/var/log/syslog" ] && [ -f "$root/var/crash/_usr_bin_x.0.crash" ] ||
    fail "the live log or a young crash report went"
  records=$(grep -c '"clean_system_job_cmd"' "$XDG_STATE_HOME/brivantor/history.jsonl")
  [ "$records" = 3 ] || fail "history records: $records"
fi
echo "clean --system: ok"
