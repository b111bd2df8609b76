#!/usr/bin/env bash
# Which signature set the command line uses and says it uses: a fixture "system" folder beside
# the user's own, `scan`'s summary, get_signature_set_cmd and `brivantor update` with a stand-in
# updater.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { set +e; out=$("$@" 2>"$root/stderr"); code=$?; err=$(cat "$root/stderr"); set -e; }

unset LANGUAGE  # it would come before LC_ALL
export LC_ALL=C.UTF-8 HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache"
export BRIVANTOR_SYSTEM_SIGNATURES="$root/system"
mkdir -p "$HOME/Downloads" "$XDG_DATA_HOME" "$root/system" "$root/bin"
user="$XDG_DATA_HOME/Brivantor/clamav/database"

# An official database's header, padded to 512 bytes, then a stand-in for its archive.
official() {  # official FILE VERSION BUILT_AT
  printf '%-512s' "ClamAV-VDB:01 Jan 2026 00-00 +0000:$2:100:90:0123456789abcdef0123456789abcdef:S:b:$3" >"$1"
  printf 'archive' >>"$1"
}
field() { python3 -c 'import json,sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$1" "$2"; }

echo "== only the packaged test set"
run "$BRIVANTOR" scan "$HOME/Downloads"
[ $code -eq 0 ] || fail "scan exit $code: $err"
grep -qx "Signatures: $user (Brivantor's own, updated by brivantor update)" <<<"$out" &&
  grep -qx "Warning: test signatures only: real threats will not be found. Get the real signatures with: brivantor update" <<<"$out" ||
  fail "test-set summary: $out"
LC_ALL=fr_FR.UTF-8 run "$BRIVANTOR" scan "$HOME/Downloads"
grep -q "^Attention : seulement le fichier de test" <<<"$out" || fail "French summary: $out"

echo "== a partial system set is passed over"
official "$root/system/daily.cld" 27500 "$(date +%s)"
run "$BRIVANTOR" call get_signature_set_cmd
[ "$(field "$out" origin)" = user ] || fail "partial system set chosen: $out"

echo "== a complete system set that does not load gives way to the user's"
official "$root/system/main.cvd" 62 1700000000
official "$root/system/daily.cld" 27500 "$(( $(date +%s) - 10 * 86400 ))"
rm -rf "$XDG_DATA_HOME/Brivantor"
run "$BRIVANTOR" call get_signature_set_cmd
[ "$(field "$out" origin)" = system ] && [ "$(field "$out" loaded)" = False ] ||
  fail "system set before loading: $out"
# These stand-ins cannot be loaded: the scan runs on the user's set and says why, in the
# person's language.
run "$BRIVANTOR" scan "$HOME/Downloads"
[ $code -eq 0 ] || fail "scan on a broken system set exit $code: $err"
grep -q "^Warning: the system's signatures in $root/system could not be loaded (.*); they are not used.$" <<<"$out" &&
  grep -qx "Signatures: $user (Brivantor's own, updated by brivantor update)" <<<"$out" ||
  fail "no warning for the broken system set: $out"
LC_ALL=fr_FR.UTF-8 run "$BRIVANTOR" scan "$HOME/Downloads"
[ $code -eq 0 ] && grep -q "^Attention : les signatures du système dans $root/system n'ont pas pu être chargées" <<<"$out" ||
  fail "French warning exit $code: $out"
# The same with a largest-possible version, which would otherwise win for ever.
official "$root/system/daily.cld" 4294967295 "$(date +%s)"
run "$BRIVANTOR" scan "$HOME/Downloads"
[ $code -eq 0 ] && grep -q "^Warning: the system's signatures in $root/system could not be loaded" <<<"$out" ||
  fail "scan with a system set claiming version 4294967295 exit $code: $out $err"

echo "== a FIFO named like a database holds nothing up"
mkfifo "$root/system/daily.cvd" "$user/daily.cld"
set +e; timeout 60 "$BRIVANTOR" scan "$HOME/Downloads" >"$root/out" 2>&1; code=$?; set -e
[ $code -eq 0 ] || fail "scan beside FIFOs exit $code: $(cat "$root/out")"
rm "$root/system/daily.cvd" "$user/daily.cld"

# freshclam stand-in: says what it was given and which folder it was to fill.
cat >"$root/bin/freshclam" <<SH
#!/bin/sh
echo "stand-in updater \$*"
touch "$root/updater-ran"
exit \${UPDATER_EXIT:-0}
SH
chmod +x "$root/bin/freshclam"
echo "== update works on the user's set whichever set is in use"
PATH="$root/bin:$PATH" run "$BRIVANTOR" update
[ $code -eq 0 ] && [ -e "$root/updater-ran" ] || fail "update beside the system set exit $code: $out $err"
grep -qx "Updating the signatures in $user ..." <<<"$out" &&
  grep -q "^stand-in updater --config-file $XDG_DATA_HOME/Brivantor/clamav/freshclam.conf" <<<"$out" &&
  grep -qx "Signatures updated in $user." <<<"$out" &&
  grep -q "^Warning: the system's signatures in $root/system could not be loaded" <<<"$out" ||
  fail "update beside the system set: $out"
rm "$root/updater-ran"

echo "== a user's copy newer than the system's is updated"
official "$root/system/daily.cld" 27500 "$(( $(date +%s) - 10 * 86400 ))"
mkdir -p "$user"
official "$user/main.cvd" 62 1700000000
official "$user/daily.cld" 27600 "$(( $(date +%s) - 9 * 86400 ))"
cp "$(dirname "$BRIVANTOR")/clamav/database/"* "$user/"
run "$BRIVANTOR" call get_signature_set_cmd
[ "$(field "$out" origin)" = user ] || fail "newer user copy not chosen: $out"
UPDATER_EXIT=1 PATH="$root/bin:$PATH" run "$BRIVANTOR" update
[ $code -eq 0 ] && [ -e "$root/updater-ran" ] || fail "update on the user's copy exit $code: $out $err"
grep -q "^stand-in updater --config-file $XDG_DATA_HOME/Brivantor/clamav/freshclam.conf" <<<"$out" &&
  grep -qx "The signatures in $user were already the newest: nothing was downloaded." <<<"$out" ||
  fail "update output: $out"
UPDATER_EXIT=52 PATH="$root/bin:$PATH" run "$BRIVANTOR" update
[ $code -eq 1 ] && grep -qx "Signatures not updated (the updater ended with code 52)." <<<"$out" ||
  fail "failed update exit $code: $out"
echo "OK"
