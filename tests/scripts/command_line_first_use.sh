#!/usr/bin/env bash
# What a person meets on a terminal, in both languages: the help, the history as a table, an
# empty keep list said as such, the duplicate search's progress (on a terminal only) and summary,
# the guard's status, and an update run as root that leaves the set its owner's.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
unset LANGUAGE LC_ALL LC_MESSAGES BRIVANTOR_RUN_BY TEMP APPDATA LOCALAPPDATA
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_CACHE_HOME="$root/cache" \
  XDG_STATE_HOME="$root/state" XDG_DATA_HOME="$root/data" XDG_RUNTIME_DIR="$root/run" LANG=C
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
french() { env -u LANG "$1=fr_FR.UTF-8" "${@:2}"; }

# Any one of the locale variables naming French is enough.
"$BRIVANTOR" --help | grep -q 'open the window' || fail "English help: $("$BRIVANTOR" --help)"
for variable in LANG LC_ALL LC_MESSAGES; do
  help=$(french "$variable" "$BRIVANTOR" --help)
  grep -q 'ouvre la fenêtre' <<<"$help" || fail "help under $variable=fr_FR: $help"
  ! grep -q 'open the window' <<<"$help" || fail "English left in the French help: $help"
done

# The history: said empty, then one row per run, newest first; JSON only when asked.
[ "$("$BRIVANTOR" history)" = "The history is empty." ] || fail "empty history: $("$BRIVANTOR" history)"
[ "$(french LC_MESSAGES "$BRIVANTOR" history)" = "L'historique est vide." ] || fail "empty history in French"
mkdir -p "$root/old"
printf 'a' >"$root/old/first.txt"
printf 'bb' >"$root/old/second.txt"
"$BRIVANTOR" call delete_files_cmd "{\"paths\":[\"$root/old/first.txt\"]}" >/dev/null 2>&1
"$BRIVANTOR" call delete_files_cmd "{\"paths\":[\"$root/old/second.txt\"]}" >/dev/null 2>&1
table=$("$BRIVANTOR" history)
[ "$(wc -l <<<"$table")" = 3 ] || fail "history table: $table"
read -ra header <<<"$(head -1 <<<"$table")"
[ "${header[*]}" = "STARTED KIND BY FILES SIZE FOUND FAILED WHERE" ] || fail "history header: $table"
grep -q "delete .*$root/old/second.txt\$" <<<"$(sed -n 2p <<<"$table")" || fail "newest first: $table"
grep -q "delete .*$root/old/first.txt\$" <<<"$(sed -n 3p <<<"$table")" || fail "oldest last: $table"
"$BRIVANTOR" history --json | python3 -c '
import json, sys
records = json.load(sys.stdin)
assert [r["kind"] for r in records] == ["delete", "delete"], records
' || fail "history --json"

# The keep list, empty, says so.
[ "$("$BRIVANTOR" keep list)" = "The keep list is empty." ] || fail "empty keep list: $("$BRIVANTOR" keep list)"
[ "$(french LANG "$BRIVANTOR" keep list)" = "La liste « Toujours conserver » est vide." ] ||
  fail "empty keep list in French: $(french LANG "$BRIVANTOR" keep list)"

# Duplicates: the summary in the person's language; progress only on a terminal, on stderr, so
# that the list on stdout stays clean. Two large sparse copies take long enough to draw it.
mkdir -p "$root/dupes"
truncate -s 1G "$root/dupes/a.img"
truncate -s 1G "$root/dupes/b.img"
"$BRIVANTOR" dupes "$root/dupes" >"$root/dupes.out" 2>"$root/dupes.err"
grep -q '1 group of duplicates, 1 GB wasted' "$root/dupes.err" || fail "summary: $(cat "$root/dupes.err")"
! grep -q $'\r' "$root/dupes.err" "$root/dupes.out" || fail "progress drawn with no terminal"
[ "$(grep -c 'img$' "$root/dupes.out")" = 2 ] || fail "dupes list: $(cat "$root/dupes.out")"
french LC_ALL "$BRIVANTOR" dupes "$root/dupes" 2>"$root/dupes.err" >/dev/null
grep -q '1 groupe de doublons, 1 GB perdus' "$root/dupes.err" || fail "French summary: $(cat "$root/dupes.err")"
if command -v script >/dev/null; then
  # script gives the program a terminal on stderr; stdout still goes to a file.
  LC_MESSAGES=fr_FR.UTF-8 script -qec "'$BRIVANTOR' dupes '$root/dupes' >'$root/tty.out'" /dev/null >"$root/tty.err"
  grep -q $'\r.*Comparaison du' "$root/tty.err" || fail "no progress on a terminal: $(cat -v "$root/tty.err")"
  ! grep -q 'Comparaison' "$root/tty.out" || fail "progress went to stdout"
fi

# The guard's status in French.
set +e
status=$(french LC_MESSAGES "$BRIVANTOR" guard --status)
code=$?
set -e
[ "$code" = 3 ] && grep -qx 'arrêtée' <<<"$status" && grep -q '^démarrée avec la session : non' <<<"$status" ||
  fail "guard status in French: exit $code: $status"

# Run as root (sudo), the update leaves the set its owner's: the updater is told to write as the
# owner of the folder, and never drops to an account that cannot write it.
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1; then
  mkdir -p "$root/bin"
  printf '#!/bin/sh\nexit 0\n' >"$root/bin/freshclam"
  chmod +x "$root/bin/freshclam"
  config="$XDG_DATA_HOME/Brivantor/clamav/freshclam.conf"
  PATH="$root/bin:$PATH" "$BRIVANTOR" update >/dev/null 2>&1 || true
  grep -qx 'DatabaseOwner root' "$config" || fail "root's own set: $(cat "$config" 2>&1)"
  chown -R nobody "$XDG_DATA_HOME/Brivantor/clamav"
  PATH="$root/bin:$PATH" "$BRIVANTOR" update >/dev/null 2>&1 || true
  grep -qx 'DatabaseOwner nobody' "$config" || fail "a user's set updated by root: $(cat "$config" 2>&1)"
fi
echo ok
