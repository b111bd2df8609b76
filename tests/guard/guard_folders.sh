#!/usr/bin/env bash
# The guard's folders as they really are: a file given a new name in Downloads (a hard link, a
# tar's link entry), a Downloads removed and made again, a Downloads that is a link; and
# `guard --status` saying what is watched.
set -euo pipefail
source "$(dirname "$0")/../support/guard_test_home.sh"
mkdir -p "$root/elsewhere"
unset LANGUAGE LC_ALL LC_MESSAGES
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
quarantined() {
  "$BRIVANTOR" quarantine list --json | python3 -c '
import json, sys
print("\n".join(r["original_path"] for r in json.load(sys.stdin)))'
}
# The guard says each move on stderr as it makes it (cheaper to poll than the listing).
moved() { grep -qF "$1 was moved to the quarantine" "$root/guard.err"; }

start_guard

# A new name of a file written elsewhere: no close-write happens in Downloads.
printf '%s' "$eicar" >"$root/elsewhere/stash.com"
ln "$root/elsewhere/stash.com" "$downloads/linked.com"
wait_for 10 'moved "$downloads/linked.com"' || fail "a hard link was not scanned"

# A tar's hard-link entry: its first name lands in a folder below (not watched), the second in
# Downloads as a link to it.
mkdir -p "$root/pack/stash"
printf '%s' "$eicar" >"$root/pack/stash/invoice.com"
ln "$root/pack/stash/invoice.com" "$root/pack/invoice.com"
tar -C "$root/pack" -cf "$root/pack.tar" stash/invoice.com invoice.com
tar -tvf "$root/pack.tar" | grep -q '^h' || fail "the archive holds no link entry"
tar -C "$downloads" -xf "$root/pack.tar"
wait_for 10 'moved "$downloads/invoice.com"' || fail "a tar's link entry was not scanned"

# A password-protected archive is doubtful, not a threat: told, never moved.
if command -v zip >/dev/null; then
  printf 'quarterly figures\n' >"$root/elsewhere/report.txt"
  (cd "$root/elsewhere" && zip -q -e -P secret report.zip report.txt)
  mv "$root/elsewhere/report.zip" "$downloads/report.zip"
  wait_for 10 'grep -q "report.zip\",\"verdict\":\"infected\",\"threat\":\"Heuristics.Encrypted" "$root/guard.out"' ||
    fail "the encrypted archive was not judged"
  wait_for 10 'grep -q "Doubtful file: Heuristics.Encrypted" "$root/notified"' ||
    fail "the doubtful archive was not told: $(cat "$root/notified")"
  [ -e "$downloads/report.zip" ] || fail "the encrypted archive was moved"
  quarantined | grep "report.zip" >/dev/null && fail "the encrypted archive was quarantined"
fi

"$BRIVANTOR" guard --status >"$root/status" || fail "status: exit $?"
grep -qxF "watching: $downloads" "$root/status" || fail "status: $(cat "$root/status")"

# Downloads removed: the status says the guard waits; made again, it is watched, and a file
# that arrived meanwhile is found by the look through it.
mv "$downloads" "$root/home/Downloads.old"
wait_for 10 '"$BRIVANTOR" guard --status | grep -qxF "waiting for $downloads to exist again"' ||
  fail "status after removal: $("$BRIVANTOR" guard --status)"
LANG=fr_FR.UTF-8 "$BRIVANTOR" guard --status >"$root/status.fr" || true
grep -qxF "attend que $downloads existe à nouveau" "$root/status.fr" ||
  fail "French status: $(cat "$root/status.fr")"
mkdir "$downloads"
printf '%s' "$eicar" >"$downloads/early.com"
wait_for 10 'moved "$downloads/early.com"' || fail "the folder made again is not watched"
printf '%s' "$eicar" >"$downloads/later.com"
wait_for 10 'moved "$downloads/later.com"' || fail "a file saved later was not scanned"
"$BRIVANTOR" guard --status | grep -qxF "watching: $downloads" || fail "status after return"
kill -TERM "$guard"
wait "$guard" || fail "the guard ended with $?"

# Downloads a link to a folder elsewhere: the folder it leads to is watched, said, and what is
# found there is quarantined (the path acted on has no link in it).
rm -rf "$downloads"
mkdir -p "$root/disk/downloads"
ln -s "$root/disk/downloads" "$downloads"
start_guard
"$BRIVANTOR" guard --status >"$root/status" || fail "status: exit $?"
grep -qxF "watching: $root/disk/downloads" "$root/status" || fail "status of a link: $(cat "$root/status")"
printf '%s' "$eicar" >"$downloads/through-link.com"
wait_for 10 'moved "$root/disk/downloads/through-link.com"' ||
  fail "nothing quarantined through a linked folder: $(cat "$root/guard.err")"
quarantined | grep -xF "$root/disk/downloads/through-link.com" >/dev/null || fail "not in the quarantine listing"
grep -q "symbolic link in the path refused" "$root/guard.err" && fail "a link in the path was refused"
echo ok
