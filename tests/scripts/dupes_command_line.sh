#!/usr/bin/env bash
# dupes on a fixture tree: du-like groups largest waste first, hard links and links never taken
# for copies, --min-size, --json, and resolving through `call`, which keeps the copy named.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { set +e; out=$("$@" 2>"$root/stderr"); code=$?; err=$(cat "$root/stderr"); set -e; }

export HOME="$root/home" XDG_DATA_HOME="$root/home/.local/share" XDG_CACHE_HOME="$root/cache" \
  XDG_CONFIG_HOME="$root/config" XDG_STATE_HOME="$root/state"
mkdir -p "$HOME" "$XDG_DATA_HOME"
tree="$HOME/tree"
mkdir -p "$tree/a" "$tree/b" "$root/outside"
head -c 30000 /dev/zero >"$tree/a/big.bin"
cp "$tree/a/big.bin" "$tree/b/big copy.bin"
printf 'same' >"$tree/a/s.txt"
printf 'same' >"$tree/b/s.txt"
printf 'diff' >"$tree/b/t.txt"
ln "$tree/a/s.txt" "$tree/a/s hard.txt"
cp "$tree/a/big.bin" "$root/outside/big.bin"
ln -s "$root/outside" "$tree/link"
mkfifo "$tree/pipe"

run "$BRIVANTOR" dupes "$tree"
[ $code -eq 0 ] || fail "dupes exit $code: $err"
# The big pair first; the small group's first path is either name of the hard-linked file.
[ "$(sed -n '1,2p' <<<"$out")" = "$(printf '29.3 KB\t%s\n29.3 KB\t%s' "$tree/a/big.bin" "$tree/b/big copy.bin")" ] ||
  fail "big group: $out"
[ "$(sed -n 3p <<<"$out")" = "" ] || fail "blank line between groups: $out"
[ "$(sed -n 5p <<<"$out")" = "$(printf '4 B\t%s' "$tree/b/s.txt")" ] || fail "small group: $out"
[ "$(wc -l <<<"$out")" -eq 5 ] || fail "a hard link or a link taken for a copy: $out"
grep -q "2 groups of duplicates" <<<"$err" || fail "summary: $err"

run "$BRIVANTOR" dupes --min-size 100 --json "$tree"
[ $code -eq 0 ] || fail "dupes --json exit $code: $err"
python3 - "$out" <<'PY' || fail "json: $out"
import json, sys
answer = json.loads(sys.argv[1])
assert answer["status"] == "completed", answer
assert [g["size"] for g in answer["groups"]] == [30000], answer
assert answer["wasted_bytes"] == 30000, answer
PY

request=$(printf '{"groups":[{"files":["%s"],"keep":["%s"],"action":"trash"}]}' "$tree/b/big copy.bin" "$tree/a/big.bin")
run "$BRIVANTOR" call resolve_duplicates_cmd "$request"
[ $code -eq 0 ] || fail "resolve exit $code: $err"
grep -q '"outcome":"trashed"' <<<"$out" || fail "resolve: $out"
[ -f "$tree/a/big.bin" ] && [ ! -e "$tree/b/big copy.bin" ] || fail "the wrong copy moved"
[ -f "$XDG_DATA_HOME/Trash/files/big copy.bin" ] || fail "not in the Trash"
grep -q "^Path=$tree/b/big%20copy.bin$" "$XDG_DATA_HOME/Trash/info/big copy.bin.trashinfo" ||
  fail "trash info: $(cat "$XDG_DATA_HOME/Trash/info/big copy.bin.trashinfo")"

# The Trash is never searched: the trashed copy is no duplicate of the one kept.
run "$BRIVANTOR" dupes --min-size 100 "$HOME"
[ -z "$out" ] || fail "the Trash was searched: $out"

run "$BRIVANTOR" call resolve_duplicates_cmd "$(printf '{"groups":[{"files":["%s"],"action":"delete"}]}' "$tree/a/big.bin")"
grep -q '"status":"refused"' <<<"$out" || fail "a group without a kept copy was not refused: $out"
[ -f "$tree/a/big.bin" ] || fail "the last copy went"
# A folder that is not there is a mistake in the call, said in the person's language.
run "$BRIVANTOR" dupes "$root/nowhere"
[ $code -eq 2 ] || fail "dupes of a missing folder exit $code"
grep -q "Not found: $root/nowhere" <<<"$err" || fail "missing folder message: $err"
run env LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8 "$BRIVANTOR" dupes "$root/nowhere"
[ $code -eq 2 ] && grep -q "Introuvable : $root/nowhere" <<<"$err" || fail "French message: $code $err"
run "$BRIVANTOR" dupes "~/tree"
[ $code -eq 0 ] && grep -q "$tree/b/s.txt" <<<"$out" || fail "~ not expanded: $code $out $err"
# A reference folder is checked like a searched one, "~" included: a mistyped one would protect
# nothing while the screen says it does.
run "$BRIVANTOR" call find_duplicates_cmd '{"roots":["~/tree"],"references":["~/Backup"]}'
[ $code -ne 0 ] && grep -q "Backup" <<<"$out$err" || fail "missing reference folder: $code $out $err"
run "$BRIVANTOR" call find_duplicates_cmd '{"roots":["~/tree"],"references":["~/tree/a"]}'
[ $code -eq 0 ] && grep -q "\"path\":\"$tree/a/s[^\"]*\",[^}]*\"reference\":true" <<<"$out" &&
  grep -q "\"path\":\"$tree/b/s.txt\",[^}]*\"reference\":false" <<<"$out" ||
  fail "reference under ~ not marked: $code $out $err"

# The program's own files are never offered, nor trashed: the keep list and its last good copy
# are alike, the Trash's info files belong to it.
mkdir -p "$XDG_CONFIG_HOME/brivantor"
printf '{"keep":[]}' >"$XDG_CONFIG_HOME/brivantor/keep.json"
printf '{"keep":[]}' >"$XDG_CONFIG_HOME/brivantor/keep.last-good.json"
run "$BRIVANTOR" dupes "$root"
! grep -q "keep" <<<"$out" || fail "the keep list was offered: $out"
info="$XDG_DATA_HOME/Trash/info/big copy.bin.trashinfo"
run "$BRIVANTOR" call move_to_trash_cmd "$(printf '{"paths":["%s","%s"]}' "$info" "$XDG_CONFIG_HOME/brivantor/keep.json")"
[ "$(grep -o '"error_code":"own_file"' <<<"$out" | wc -l)" -eq 2 ] || fail "own files trashed: $out"
[ -f "$info" ] && [ -f "$XDG_CONFIG_HOME/brivantor/keep.json" ] || fail "an own file moved"
echo "ok"
