#!/usr/bin/env bash
# Files named to `scan` one by one are reported as a folder scan reports them: an allowed file
# has its ALLOWED line, and a link is said to be a link (in both languages), never followed and
# never mistaken for a missing file.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { set +e; out=$("$@" 2>"$root/stderr"); code=$?; err=$(cat "$root/stderr"); set -e; }
unset LANGUAGE BRIVANTOR_RUN_BY
export LC_ALL=C.UTF-8 HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
  XDG_CACHE_HOME="$root/cache" XDG_STATE_HOME="$root/state"
mkdir -p "$HOME/files"
eicar="$HOME/files/eicar.com"
printf '%s' 'X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR' >"$eicar"
printf '%s' '-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*' >>"$eicar"
printf 'plain text' >"$HOME/files/notes.txt"

echo "== an allowed file named alone"
"$BRIVANTOR" allow "$eicar" >/dev/null
run "$BRIVANTOR" scan "$eicar"
[ $code -eq 0 ] || fail "allowed file exit $code: $out $err"
grep -qE "^$eicar: .+ ALLOWED$" <<<"$out" || fail "no ALLOWED line for the named file: $out"
run "$BRIVANTOR" scan "$HOME/files"
grep -qE "^$eicar: .+ ALLOWED$" <<<"$out" || fail "no ALLOWED line in the folder scan: $out"

echo "== links named to scan"
ln -s "$HOME/files/notes.txt" "$root/to-notes"
ln -s "$root/nowhere" "$root/dangling"
ln -s "$HOME/files" "$root/to-folder"
for locale in C.UTF-8 fr_FR.UTF-8; do
  case $locale in
    C*) said='symbolic link: not followed' ;;
    fr*) said='lien symbolique : non suivi' ;;
  esac
  for link in "$root/to-notes" "$root/dangling"; do
    LC_ALL=$locale run "$BRIVANTOR" scan "$link"
    [ $code -eq 2 ] && grep -qxF "$link: $said ERROR" <<<"$err" ||
      fail "link $link with $locale: exit $code: $err"
  done
done
# A named folder that is a link is the user's own set-up: its walk starts where it leads.
run "$BRIVANTOR" scan "$root/to-folder"
grep -qE ": .+ ALLOWED$" <<<"$out" || fail "linked folder not scanned: exit $code: $out $err"
echo "OK"
