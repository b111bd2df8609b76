#!/usr/bin/env bash
# A damaged keep list keeps everything, and says so: a scan scans nothing and exits 2 in the
# person's language, the guard's status says it scans nothing, `keep add` refuses until the list
# is repaired or reset, and `keep reset` sets the damaged file aside. A missing list with its last
# saved copy beside it is stood in for by the copy, with a line saying so. A deletion the system
# refuses is recorded as failed.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
root=$(mktemp -d /dev/shm/keep-damaged.XXXXXX)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
unset TEMP APPDATA LOCALAPPDATA BRIVANTOR_RUN_BY
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_CACHE_HOME="$root/cache" \
  XDG_STATE_HOME="$root/state" XDG_DATA_HOME="$root/data" TMPDIR="$root/scratch" \
  XDG_RUNTIME_DIR="$root/runtime"
mkdir -p "$HOME" "$TMPDIR" "$XDG_CONFIG_HOME/brivantor" "$root/scan" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
keep="$XDG_CONFIG_HOME/brivantor/keep.json"
eicar='X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*'
printf '%s' "$eicar" >"$root/scan/eicar.com"

# Damaged, with no earlier list: nothing is scanned, and the scan says so.
printf '{"keep": ["/srv/kee' >"$keep"
chmod 600 "$keep"
for locale in en_US.UTF-8 fr_FR.UTF-8; do
  set +e
  said=$(LANGUAGE= LC_ALL= LC_MESSAGES= LANG=$locale "$BRIVANTOR" scan "$root/scan" 2>&1)
  code=$?
  set -e
  case $locale in
    en*) expected='brivantor: the keep list is damaged: nothing was scanned' ;;
    fr*) expected="brivantor: la liste « Toujours conserver » est endommagée : rien n'a été analysé" ;;
  esac
  [ "$code" = 2 ] || fail "scan over a damaged list exits $code with LANG=$locale: $said"
  grep -qxF "$expected" <<<"$said" || fail "scan over a damaged list with LANG=$locale says: $said"
  ! grep -q 'Infected files: 0' <<<"$said" || fail "a scan of nothing reported a result: $said"
done

set +e; status=$(LANG=en_US.UTF-8 "$BRIVANTOR" guard --status 2>&1); set -e
grep -q 'scanning nothing: the keep list is damaged' <<<"$status" || fail "guard status: $status"

set +e; added=$(LANG=en_US.UTF-8 "$BRIVANTOR" keep add "$root/scan" 2>&1); code=$?; set -e
[ "$code" != 0 ] || fail "keep add replaced a damaged list: $added"
grep -q 'brivantor keep reset' <<<"$added" || fail "keep add does not say how to go on: $added"
[ "$(cat "$keep")" = '{"keep": ["/srv/kee' ] || fail "keep add changed the damaged list: $(cat "$keep")"

said=$(LANG=en_US.UTF-8 "$BRIVANTOR" keep reset 2>/dev/null)
aside=$(ls "$XDG_CONFIG_HOME"/brivantor/keep.damaged-*.json)
[ "$(cat "$aside")" = '{"keep": ["/srv/kee' ] || fail "the damaged list was not set aside whole"
grep -qF "saved aside as $aside" <<<"$said" || fail "keep reset says: $said"
[ "$(LANGUAGE= LC_ALL= LC_MESSAGES= LANG=C "$BRIVANTOR" keep list 2>&1)" = "The keep list is empty." ] ||
  fail "the list after a reset: $("$BRIVANTOR" keep list 2>&1)"
"$BRIVANTOR" keep add "$root/kept-elsewhere" >/dev/null || fail "keep add after a reset"

# Missing, with the last saved copy beside it: the copy is used, and a line says so.
rm "$keep"
listed=$("$BRIVANTOR" keep list 2>"$root/warning")
[ "$listed" = "$root/kept-elsewhere" ] || fail "a missing list was not stood in for: $listed"
grep -q 'missing; using the last list' "$root/warning" || fail "no line says so: $(cat "$root/warning")"
set +e; "$BRIVANTOR" scan "$root/scan" >"$root/scan.out" 2>&1; code=$?; set -e
[ "$code" = 1 ] || fail "scan with the stand-in list exits $code: $(cat "$root/scan.out")"

# A deletion the system refuses (a read-only folder, as an unprivileged user) is recorded as failed.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null 2>&1; then
  nobody="$root/nobody"
  mkdir -p "$nobody/home" "$nobody/locked"
  printf 'x' >"$nobody/locked/held.txt"
  chown -R 65534:65534 "$nobody/home"
  chmod 755 "$root" "$nobody" "$nobody/locked"
  HOME="$nobody/home" XDG_STATE_HOME="$nobody/home/state" XDG_CONFIG_HOME="$nobody/home/config" \
    XDG_DATA_HOME="$nobody/home/data" XDG_CACHE_HOME="$nobody/home/cache" \
    setpriv --reuid 65534 --regid 65534 --clear-groups \
    "$BRIVANTOR" call delete_files_cmd "{\"paths\":[\"$nobody/locked/held.txt\"]}" >/dev/null 2>&1 || true
  [ -f "$nobody/locked/held.txt" ] || fail "an unprivileged user deleted a file of a read-only folder"
  python3 - "$nobody/home/state/brivantor/history.jsonl" "$nobody/locked/held.txt" <<'PY' ||
import json, sys
records = [json.loads(line) for line in open(sys.argv[1])]
action = records[-1]["actions"][0]
assert action["path"] == sys.argv[2] and action["outcome"] == "failed" and action["error"], action
PY
    fail "refused deletion recorded as: $(cat "$nobody/home/state/brivantor/history.jsonl")"
fi
echo "damaged keep list: ok"
