#!/usr/bin/env bash
# What the person chose stays chosen, through the command line: a kept file in an old temp folder
# is neither listed nor deleted, a kept folder is never opened by a signature scan (its open calls
# are watched), an allowed file is reported as allowed until one byte changes, and every run
# leaves one history record that survives a torn line and exports to CSV a spreadsheet reads.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
root=$(mktemp -d /dev/shm/keep-home.XXXXXX)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
unset TEMP APPDATA LOCALAPPDATA BRIVANTOR_RUN_BY
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_CACHE_HOME="$root/home/.cache" \
  XDG_STATE_HOME="$root/state" XDG_DATA_HOME="$root/data" TMPDIR="$root/scratch"
mkdir -p "$HOME" "$TMPDIR/project" "$TMPDIR/old"
history="$XDG_STATE_HOME/brivantor/history.jsonl"

# The keep list: a kept file among old temp files, which a person's own cleaner takes (with no
# age rule: `touch -d` cannot set a file's change time back).
mkdir -p "$XDG_CONFIG_HOME/brivantor/cleaners"
cat >"$XDG_CONFIG_HOME/brivantor/cleaners/scratch.json" <<'JSON'
{"id": "scratch", "label": {"fr": "Brouillons", "en": "Scratch"}, "group": "system",
 "category": "temp",
 "rows": [{"id": "files", "label": {"fr": "Fichiers", "en": "Files"},
           "places": [{"path": "$TMP", "take": "every_file", "own_files_only": true}]}]}
JSON
printf 'keep me' >"$TMPDIR/project/notes.tmp"
printf 'stale' >"$TMPDIR/old/stale.tmp"
touch -a -m -d '3 days ago' "$TMPDIR/project/notes.tmp" "$TMPDIR/old/stale.tmp"
"$BRIVANTOR" keep add "$TMPDIR/project/notes.tmp" >/dev/null
[ "$("$BRIVANTOR" keep list)" = "$TMPDIR/project/notes.tmp" ] || fail "keep list: $("$BRIVANTOR" keep list)"
[ "$(stat -c %a "$XDG_CONFIG_HOME/brivantor/keep.json")" = 600 ] || fail "keep.json is readable by others"
preview=$("$BRIVANTOR" clean --preview scratch --json)
grep -q 'stale.tmp' <<<"$preview" || fail "the old temp file is not listed: $preview"
! grep -q 'notes.tmp' <<<"$preview" || fail "the kept file is listed: $preview"
"$BRIVANTOR" call scan_for_cleaning_cmd 2>"$root/console" >/dev/null
grep -Eq 'Kept aside: [1-9]' "$root/console" || fail "the console does not count it: $(cat "$root/console")"
"$BRIVANTOR" clean scratch >/dev/null
[ -f "$TMPDIR/project/notes.tmp" ] || fail "the kept file was deleted"
[ ! -e "$TMPDIR/old/stale.tmp" ] || fail "the old temp file was not deleted"
"$BRIVANTOR" keep remove "$TMPDIR/project/notes.tmp" >/dev/null
[ "$(LANGUAGE= LC_ALL= LC_MESSAGES= LANG=C "$BRIVANTOR" keep list)" = "The keep list is empty." ] || fail "keep remove left $("$BRIVANTOR" keep list)"

# A kept folder is not opened by a signature scan.
mkdir -p "$root/scan/vault/inner" "$root/scan/open"
eicar='X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*'
printf '%s' "$eicar" >"$root/scan/vault/inner/eicar.com"
printf '%s' "$eicar" >"$root/scan/open/eicar.com"
"$BRIVANTOR" keep add "$root/scan/vault" >/dev/null
if command -v strace >/dev/null 2>&1; then
  set +e
  strace -f -qq -e trace=open,openat,openat2 -o "$root/trace" "$BRIVANTOR" scan "$root/scan" >"$root/scan.out" 2>&1
  code=$?
  set -e
  ! grep -q "$root/scan/vault" "$root/trace" || fail "the kept folder was opened: $(grep "$root/scan/vault" "$root/trace" | head -3)"
  grep -q '"open"' "$root/trace" || grep -q "O_DIRECTORY" "$root/trace" || fail "no open calls traced"
else
  set +e; "$BRIVANTOR" scan "$root/scan" >"$root/scan.out" 2>&1; code=$?; set -e
fi
[ "$code" = 1 ] || fail "scan exit $code: $(cat "$root/scan.out")"
grep -q "$root/scan/open/eicar.com: .* FOUND" "$root/scan.out" || fail "scan output: $(cat "$root/scan.out")"
! grep -q "vault" "$root/scan.out" || fail "the kept file was reported: $(cat "$root/scan.out")"
# Named on its own, the kept file is refused, in the person's language.
kept_file="$root/scan/vault/inner/eicar.com"
for locale in en_US.UTF-8 fr_FR.UTF-8; do
  set +e
  refused=$(LANGUAGE= LC_ALL= LC_MESSAGES= LANG=$locale "$BRIVANTOR" scan "$kept_file" 2>&1 >/dev/null)
  code=$?
  set -e
  case $locale in
    en*) said='Path kept (on the "Always keep" list)' ;;
    fr*) said='Chemin conservé (liste « Toujours conserver »)' ;;
  esac
  [ "$code" = 2 ] && grep -qxF "$kept_file: $said ERROR" <<<"$refused" ||
    fail "kept file scanned with LANG=$locale: exit $code: $refused"
done
"$BRIVANTOR" keep remove "$root/scan/vault" >/dev/null
rm -rf "$root/scan/vault"

# Allowed: reported apart while its content is unchanged.
"$BRIVANTOR" allow "$root/scan/open/eicar.com" >/dev/null
"$BRIVANTOR" allow list | grep -q "$root/scan/open/eicar.com" || fail "allow list: $("$BRIVANTOR" allow list)"
set +e; "$BRIVANTOR" scan --json "$root/scan" >"$root/allowed.json" 2>/dev/null; code=$?; set -e
[ "$code" = 0 ] || fail "an allowed file still counts as found (exit $code): $(cat "$root/allowed.json")"
python3 - "$root/allowed.json" <<'PY' || fail "allowed answer: $(cat "$root/allowed.json")"
import json, sys
records = json.load(open(sys.argv[1]))
assert any(r.get("allowed") is True and r["is_infected"] is False for r in records), records
PY
printf ' ' >>"$root/scan/open/eicar.com"
set +e; "$BRIVANTOR" scan "$root/scan" >"$root/changed.out" 2>&1; code=$?; set -e
[ "$code" = 1 ] || fail "one changed byte is still allowed (exit $code): $(cat "$root/changed.out")"

# History: the command line, a call and a scheduled run each leave a record.
mkdir -p "$root/doomed"
printf 'a' >"$root/doomed/plain.txt"
printf 'b' >"$root/doomed/$(printf 'comma, and\nnewline.txt')"
# A deletion frees what the files took on disk: their blocks.
on_disk=$(($(stat -c '%b*%B' "$root/doomed/plain.txt") * 2))
"$BRIVANTOR" call delete_files_cmd "$(python3 -c 'import json,sys,os; d=sys.argv[1]; print(json.dumps({"paths":[os.path.join(d,n) for n in sorted(os.listdir(d))]}))' "$root/doomed")" >/dev/null 2>&1
BRIVANTOR_RUN_BY=schedule "$BRIVANTOR" clean logs >/dev/null
# A writer killed halfway leaves a torn line; the next record still lands.
printf '{"started":"2026-12-14T10:00:00Z","kind":"sc' >>"$history"
"$BRIVANTOR" call clean_category_cmd '{"category":"cache"}' >/dev/null 2>&1
[ "$(stat -c %a "$history")" = 600 ] || fail "the history is readable by others"
"$BRIVANTOR" history --json >"$root/history.json"
"$BRIVANTOR" history --csv >"$root/history.csv"
python3 - "$root" "$on_disk" <<'PY' || fail "history: $(cat "$root/history.json")"
import csv, json, sys
root = sys.argv[1]
records = json.load(open(root + "/history.json"))
kinds = [(r["kind"], r["who"], r["command"]) for r in records]
assert ("clean", "command line", "clean_category_cmd") in kinds, kinds
assert ("clean", "command line", "clean_cleaners_cmd") in kinds, kinds
assert ("clean", "schedule", "clean_category_cmd") in kinds, kinds
assert ("scan", "command line", "clamav_scan_directory_cmd") in kinds, kinds
assert ("delete", "command line", "delete_files_cmd") in kinds, kinds
assert records[-1]["command"] == "clean_category_cmd" and records[-1]["who"] == "command line"
deleted = [r for r in records if r["command"] == "delete_files_cmd"][0]
assert deleted["files"] == 2 and deleted["bytes"] == int(sys.argv[2]), deleted
found = [r for r in records if r["command"] == "clamav_scan_directory_cmd"]
assert any(d["path"].endswith("/open/eicar.com") for r in found for d in r["detections"]), found
rows = list(csv.DictReader(open(root + "/history.csv", newline="")))
assert len(rows) == len(records), (len(rows), len(records))
row = [r for r in rows if r["command"] == "delete_files_cmd"][0]
assert root + "/doomed/comma, and\nnewline.txt" in row["actions"], row["actions"]
PY
echo "keep, allow and history: ok"
