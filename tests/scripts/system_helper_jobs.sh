#!/usr/bin/env bash
# Each of the helper's jobs on a fixture system below a test root, with the real tools where they
# can run here (a journal written by systemd-journal-remote and vacuumed by journalctl, .deb files
# built by dpkg-deb) and stand-ins for snap and flatpak: the preview lists what the job then frees,
# exactly; live logs, young crash reports, links and what lies outside the fixed folders stay.
set -euo pipefail
helper="$(dirname "$BRIVANTOR")/brivantor-system"
fail() { echo "FAIL: $*" >&2; exit 1; }
root=$(mktemp -d "${TMPDIR:-/tmp}/brivantor-system-jobs.XXXXXX")
trap 'rm -rf "$root"' EXIT

job() { "$helper" "$@" "--test-root=$root"; }
field() { python3 -c 'import json,sys; a=json.loads(sys.argv[1]); print(a.get(sys.argv[2]))' "$1" "$2"; }
paths() { python3 -c 'import json,sys; [print(f["path"]) for f in json.loads(sys.argv[1])["files"]]' "$1" | sort; }

# The preview's files and figures, then the job: it frees what the preview listed and those
# files are gone.
preview_then_run() {
  local name=$1 expected=$2; shift 2
  local preview run
  preview=$(job "$name" --preview "$@") || fail "$name preview: $preview"
  diff <(echo "$expected" | sort) <(paths "$preview") || fail "$name preview lists other files"
  run=$(job "$name" "$@") || fail "$name: $run"
  [ "$(field "$run" files_deleted)" = "$(field "$preview" files_count)" ] ||
    fail "$name deleted $(field "$run" files_deleted), preview said $(field "$preview" files_count)"
  [ "$(field "$run" space_freed)" = "$(field "$preview" space_to_free)" ] ||
    fail "$name freed $(field "$run" space_freed), preview said $(field "$preview" space_to_free)"
  while read -r path; do
    [ -z "$path" ] || [ ! -e "$root$path" ] || fail "$name left $path"
  done <<<"$expected"
}

echo "== package-cache: only .deb files in archives/ and archives/partial/"
archives=$root/var/cache/apt/archives
mkdir -p "$archives/partial" "$root/var/cache/apt/elsewhere" "$root/pkg/DEBIAN"
printf 'Package: fixture\nVersion: 1.0\nArchitecture: all\nMaintainer: t <t@t>\nDescription: t\n' \
  >"$root/pkg/DEBIAN/control"
dpkg-deb --build "$root/pkg" "$archives/fixture_1.0_all.deb" >/dev/null
cp "$archives/fixture_1.0_all.deb" "$archives/partial/fixture_2.0_all.deb"
cp "$archives/fixture_1.0_all.deb" "$root/var/cache/apt/elsewhere/kept.deb"
: >"$archives/lock"
ln -s "$root/var/cache/apt/elsewhere/kept.deb" "$archives/link.deb"
preview_then_run package-cache "/var/cache/apt/archives/fixture_1.0_all.deb
/var/cache/apt/archives/partial/fixture_2.0_all.deb"
[ -f "$archives/lock" ] && [ -L "$archives/link.deb" ] && [ -f "$root/var/cache/apt/elsewhere/kept.deb" ] ||
  fail "package-cache took more than the downloaded packages"

echo "== logs: rotated names only, never the live log nor the journal"
log=$root/var/log
mkdir -p "$log/apt" "$log/journal" "$log/installer"
for name in syslog dpkg.log apt/history.log Xorg.0.log journal/system.1 installer/status; do echo live >"$log/$name"; done
for name in syslog.1 dpkg.log.12 apt/history.log.1.gz kern.log.2.xz Xorg.0.log.old; do echo old >"$log/$name"; done
ln -s /etc/hostname "$log/hostname.1"
preview_then_run logs "/var/log/syslog.1
/var/log/dpkg.log.12
/var/log/apt/history.log.1.gz
/var/log/kern.log.2.xz
/var/log/Xorg.0.log.old"
for name in syslog dpkg.log apt/history.log Xorg.0.log journal/system.1 installer/status; do
  [ -f "$log/$name" ] || fail "the live log $name went"
done
[ -L "$log/hostname.1" ] || fail "a link went"

echo "== crash-reports: older than a day, in /var/crash and systemd-coredump's folder"
mkdir -p "$root/var/crash" "$root/var/lib/systemd/coredump"
echo old >"$root/var/crash/_usr_bin_x.0.crash"
echo young >"$root/var/crash/_usr_bin_y.0.crash"
echo old >"$root/var/lib/systemd/coredump/core.x.1000.zst"
echo young >"$root/var/lib/systemd/coredump/core.y.1000.zst"
touch -d '2 days ago' "$root/var/crash/_usr_bin_x.0.crash" "$root/var/lib/systemd/coredump/core.x.1000.zst"
touch -d '20 hours ago' "$root/var/crash/_usr_bin_y.0.crash"
preview_then_run crash-reports "/var/crash/_usr_bin_x.0.crash
/var/lib/systemd/coredump/core.x.1000.zst"
[ -f "$root/var/crash/_usr_bin_y.0.crash" ] && [ -f "$root/var/lib/systemd/coredump/core.y.1000.zst" ] ||
  fail "young crash files went"

echo "== journal: journalctl's vacuum on a journal written by systemd-journal-remote"
remote=/lib/systemd/systemd-journal-remote
if [ -x "$remote" ] && command -v journalctl >/dev/null; then
  machine=0123456789abcdef0123456789abcdef
  journal=$log/journal/$machine
  mkdir -p "$journal"
  entries() {
    for i in $(seq 1 40); do
      printf '__REALTIME_TIMESTAMP=%d\n__MONOTONIC_TIMESTAMP=%d\n_BOOT_ID=%s\n_MACHINE_ID=%s\n' \
        $(($1 + i)) "$i" "$machine" "$machine"
      printf '_HOSTNAME=fixture\nMESSAGE=fixture entry %d\n\n' "$i"
    done
  }
  archived=()
  seqnum=1
  for start in 1600000000000000 1600100000000000 1600200000000000; do
    name=$(printf 'system@%032x-%016x-%016x.journal' 1 "$seqnum" "$start")
    entries "$start" >"$root/export"
    "$remote" --output="$journal/$name" "$root/export" 2>/dev/null
    archived+=("/var/log/journal/$machine/$name")
    seqnum=$((seqnum + 100))
  done
  entries 1700000000000000 >"$root/export"
  "$remote" --output="$journal/system.journal" "$root/export" 2>/dev/null
  # journalctl counts the active file too: keeping twice a file's size leaves the newest archive.
  keep=$(( 2 * $(stat -c %b "$journal/system.journal") * 512 + 1024 ))
  preview_then_run journal "${archived[0]}
${archived[1]}" "--vacuum-size=$keep"
  [ -f "$root${archived[2]}" ] && [ -f "$journal/system.journal" ] || fail "the vacuum went too far"
  journalctl --directory="$log/journal" --no-pager -q -n 1 | grep -q 'fixture entry 40' ||
    fail "the journal left is not readable"
else
  echo "(systemd-journal-remote or journalctl missing: journal job not run)"
fi

echo "== snap-revisions and flatpak-unused through their tools (stand-ins here)"
mkdir -p "$root/usr/bin" "$root/var/lib/snapd/snaps"
head -c 4096 /dev/zero >"$root/var/lib/snapd/snaps/core_100.snap"
head -c 4096 /dev/zero >"$root/var/lib/snapd/snaps/core_200.snap"
cat >"$root/usr/bin/snap" <<STANDIN
#!/bin/sh
echo "\$*" >>"$root/snap.calls"
[ "\$1" = list ] || exit 0
echo "Name  Version  Rev  Tracking       Publisher   Notes"
echo "core  16-2.1   100  latest/stable  canonical*  core,disabled"
echo "core  16-2.2   200  latest/stable  canonical*  core"
echo "x;rm  1        7    latest/stable  someone     disabled"
STANDIN
chmod +x "$root/usr/bin/snap"
preview=$(job snap-revisions --preview)
[ "$(field "$preview" files_count)" = 1 ] && [ "$(field "$preview" space_to_free)" = 4096 ] ||
  fail "snap preview: $preview"
run=$(job snap-revisions)
[ "$(field "$run" files_deleted)" = 1 ] || fail "snap run: $run"
grep -qx 'remove core --revision=100' "$root/snap.calls" || fail "snap calls: $(cat "$root/snap.calls")"
[ "$(grep -c remove "$root/snap.calls")" = 1 ] || fail "snap removed more: $(cat "$root/snap.calls")"

printf '#!/bin/sh\necho "$*" >"%s/flatpak.calls"\n' "$root" >"$root/usr/bin/flatpak"
chmod +x "$root/usr/bin/flatpak"
[ "$(field "$(job flatpak-unused --preview)" size_known)" = False ] || fail "flatpak preview"
job flatpak-unused >/dev/null
[ "$(cat "$root/flatpak.calls")" = "uninstall --system --unused --noninteractive" ] ||
  fail "flatpak call: $(cat "$root/flatpak.calls")"
rm "$root/usr/bin/snap" "$root/usr/bin/flatpak"
if ! command -v snap >/dev/null; then
  [ "$(field "$(job snap-revisions --preview)" available)" = False ] || fail "snap missing, still offered"
fi

echo "== the caller's environment is not the helper's"
mkdir -p "$root/evil"
printf '#!/bin/sh\ntouch "%s/evil/ran"\n' "$root" >"$root/evil/journalctl"
chmod +x "$root/evil/journalctl"
answer=$(env PATH="$root/evil:$PATH" XDG_CACHE_HOME="$root/evil" LD_LIBRARY_PATH="$root/evil" \
  "$helper" journal --vacuum-size=1000000000 "--test-root=$root")
[ "$(field "$answer" environment)" = "['PATH', 'LC_ALL']" ] || fail "environment: $answer"
[ ! -e "$root/evil/ran" ] || fail "the caller's PATH chose the tool"

echo "== refusals"
for args in "unknown-job" "logs --vacuum-size=1" "journal --vacuum-size=-1" "journal --vacuum-time=1d"; do
  set +e
  # shellcheck disable=SC2086
  out=$("$helper" $args "--test-root=$root"); code=$?
  set -e
  [ "$code" = 2 ] && [ "$(field "$out" error)" = usage ] || fail "$args: exit $code $out"
done
set +e
out=$(PKEXEC_UID=1000 "$helper" logs "--test-root=$root"); code=$?
set -e
[ "$code" = 2 ] || fail "a test root was taken under pkexec: $out"
echo "system helper jobs: ok"
