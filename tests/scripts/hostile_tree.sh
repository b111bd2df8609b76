#!/usr/bin/env bash
# The cleaners and delete_files_cmd over a hostile tree: mounts below cleaned folders, other
# users' files in a shared temp folder, fresh work in /tmp, a linked cache home, a folder swapped
# for a link between scan and deletion, hard links and a planted .env. Every file outside what
# may go must keep every byte. Mounts are made in a private mount namespace of this test only.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
if [ -z "${BRIVANTOR_PRIVATE_MOUNTS:-}" ]; then
  if [ "$(id -u)" -eq 0 ] && unshare -m --propagation private true 2>/dev/null; then
    BRIVANTOR_PRIVATE_MOUNTS=1 exec unshare -m --propagation private bash "$0" "$@"
  fi
  echo "SKIP: hostile tree needs root and a private mount namespace (unshare -m)"
  exit 77
fi
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'umount -R "$work/temp/bound" "$work/temp/ram" 2>/dev/null || true; rm -rf "$work"' EXIT
chmod 755 "$work"
export HOME="$work/home"
mkdir -p "$HOME"
unset TMPDIR XDG_CACHE_HOME XDG_CONFIG_HOME XDG_STATE_HOME
# Every file but the program's own history, which each run appends to by design.
fingerprint() {
  (cd "$work" && find . -type f -not -path './home/.local/state/brivantor/*' -print0 | sort -z |
    xargs -0 -r sha256sum)
}
# The fingerprint of everything but the named files (paths relative to $work).
fingerprint_but() {
  local out
  out=$(fingerprint)
  for gone in "$@"; do out=$(grep -vF "  ./$gone" <<<"$out" || true); done
  echo "$out"
}
old() { touch -d '3 days ago' "$@"; }

# The Windows layout: TEMP, APPDATA and LOCALAPPDATA name the folders.
export TEMP="$work/temp" APPDATA="$work/roaming" LOCALAPPDATA="$work/local"
mkdir -p "$TEMP" "$APPDATA" "$work/bind-source" "$work/outside" "$work/real-local/app/cache"
echo junk >"$TEMP/junk.tmp"
echo bound >"$work/bind-source/keep.tmp"
mkdir "$TEMP/bound" "$TEMP/ram"
mount --bind "$work/bind-source" "$TEMP/bound"
mount -t tmpfs -o size=1m tmpfs "$TEMP/ram"
echo ram >"$TEMP/ram/keep.tmp"
echo shared >"$work/outside/hard-keep"
ln "$work/outside/hard-keep" "$TEMP/hard.tmp"
# A cache home that is a link to another disk, holding a link to an outside folder.
ln -s "$work/real-local" "$LOCALAPPDATA"
echo cached >"$work/real-local/app/cache/data.bin"
echo precious >"$work/outside/precious.tmp"
ln -s "$work/outside" "$work/real-local/app/cache/outside-link"

scan=$("$BRIVANTOR" call scan_for_cleaning_cmd '{}' 2>/dev/null)
paths=$(python3 -c 'import json,sys; print("\n".join(sorted(f["path"] for f in json.load(sys.stdin)["files"])))' <<<"$scan")
expected="$work/real-local/app/cache/data.bin
$work/real-local/app/cache/outside-link
$work/temp/hard.tmp
$work/temp/junk.tmp"
[ "$paths" = "$expected" ] || fail "scan lists: $paths"

before=$(fingerprint_but temp/junk.tmp temp/hard.tmp real-local/app/cache/data.bin)
"$BRIVANTOR" call clean_temp_files_cmd '{}' >/dev/null 2>&1 || fail "clean temp"
"$BRIVANTOR" call clean_app_cache_cmd '{}' >/dev/null 2>&1 || fail "clean app cache"
[ "$(fingerprint)" = "$before" ] || fail "clean changed files outside the selection:
$(diff <(echo "$before") <(fingerprint))"

# A folder of a scanned path swapped for a link before the page deletes it.
mkdir -p "$work/real-local/app/cache/sub"
echo again >"$work/real-local/app/cache/sub/x.tmp"
echo outside >"$work/outside/x.tmp"
listed=$("$BRIVANTOR" call scan_for_cleaning_cmd '{}' 2>/dev/null |
  python3 -c 'import json,sys; print(json.dumps([f["path"] for f in json.load(sys.stdin)["files"] if f["path"].endswith("x.tmp")]))')
[ "$listed" = "[\"$work/real-local/app/cache/sub/x.tmp\"]" ] || fail "second scan: $listed"
rm -rf "$work/real-local/app/cache/sub"
ln -s "$work/outside" "$work/real-local/app/cache/sub"
before=$(fingerprint)
"$BRIVANTOR" call delete_files_cmd "{\"paths\":$listed}" >/dev/null 2>&1
[ "$(fingerprint)" = "$before" ] || fail "deletion through a swapped folder"

# A shared folder with the sticky bit: only this user's files go.
mkdir -p "$work/shared"
chmod 1777 "$work/shared"
echo mine >"$work/shared/mine.tmp"
echo theirs >"$work/shared/theirs.tmp"
chown 65534 "$work/shared/theirs.tmp"
touch "$work/shared/.X0-lock" && chown 65534 "$work/shared/.X0-lock"
mkdir "$work/shared/.ICE-unix" && chown 65534 "$work/shared/.ICE-unix"
before=$(fingerprint_but shared/mine.tmp)
TEMP="$work/shared" "$BRIVANTOR" call clean_temp_files_cmd '{}' >/dev/null 2>&1
[ "$(fingerprint)" = "$before" ] || fail "sticky folder: $(diff <(echo "$before") <(fingerprint))"
[ -d "$work/shared/.ICE-unix" ] || fail "sticky folder: another user's empty folder went"

# The system's own temp folder (no TEMP): only this user's files untouched for over a day.
unset TEMP
export TMPDIR="$work/machine-temp"
mkdir -p "$TMPDIR/clone/.git"
echo old >"$TMPDIR/old.tmp" && old "$TMPDIR/old.tmp"
echo fresh >"$TMPDIR/fresh.tmp"
echo read >"$TMPDIR/read-today.tmp" && touch -m -d '3 days ago' "$TMPDIR/read-today.tmp"
echo written >"$TMPDIR/written-today.tmp" && touch -a -d '3 days ago' "$TMPDIR/written-today.tmp"
echo theirs >"$TMPDIR/theirs.tmp" && old "$TMPDIR/theirs.tmp" && chown 65534 "$TMPDIR/theirs.tmp"
echo work >"$TMPDIR/clone/.git/HEAD"
mkdir "$TMPDIR/just-made"
before=$(fingerprint_but machine-temp/old.tmp)
# Reading the files for the fingerprint refreshed their access times.
old "$TMPDIR/old.tmp" "$TMPDIR/theirs.tmp"
touch -a -d '3 days ago' "$TMPDIR/written-today.tmp"
touch -a "$TMPDIR/read-today.tmp"
listed=$("$BRIVANTOR" call scan_for_cleaning_cmd '{}' 2>/dev/null |
  python3 -c 'import json,sys; print(" ".join(f["path"] for f in json.load(sys.stdin)["files"] if f["category"]=="temp"))')
[ "$listed" = "$TMPDIR/old.tmp" ] || fail "system temp scan: $listed $(stat -c "%x %y %U %n" "$TMPDIR"/*)"
"$BRIVANTOR" call clean_temp_files_cmd '{}' >/dev/null 2>&1
[ "$(fingerprint)" = "$before" ] || fail "system temp: $(diff <(echo "$before") <(fingerprint))"
[ -d "$TMPDIR/clone/.git" ] && [ -d "$TMPDIR/just-made" ] || fail "system temp: fresh work folder went"

# A .env planted by another user, writable by all, pointing TEMP at the user's documents.
mkdir -p "$work/project" "$work/docs"
echo thesis >"$work/docs/thesis.tmp"
printf 'TEMP=%s\n' "$work/docs" >"$work/project/.env"
chown 65534 "$work/project/.env" && chmod 666 "$work/project/.env"
before=$(fingerprint)
(cd "$work/project" && "$BRIVANTOR" call clean_temp_files_cmd '{}' >/dev/null 2>&1)
[ "$(fingerprint)" = "$before" ] || fail "planted .env: $(diff <(echo "$before") <(fingerprint))"
echo "hostile tree: ok"
