#!/usr/bin/env bash
# map, scan --quarantine and quarantine list|restore|delete on fixture folders: their text, their
# exit codes, --json, and that nothing but the infected files ever leaves its folder.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
root=$(mktemp -d)
trap 'chmod -R u+rwx "$root"; rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { set +e; out=$("$@" 2>"$root/stderr"); code=$?; err=$(cat "$root/stderr"); set -e; }

unset LANGUAGE  # it would come before LC_ALL
export LC_ALL=C.UTF-8
export HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache" \
  XDG_CONFIG_HOME="$root/config" XDG_STATE_HOME="$root/state" XDG_CONFIG_DIRS="$root/xdg" \
  TEMP="$root/temp" APPDATA="$root/appdata" LOCALAPPDATA="$root/localappdata"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" \
  "$root/xdg" "$TEMP" "$APPDATA" "$LOCALAPPDATA"

echo "== map"
tree="$HOME/tree"
mkdir -p "$tree/big/deep" "$tree/small" "$tree/empty" "$root/outside"
head -c 400000 /dev/zero >"$tree/big/deep/a.bin"
head -c 20000 /dev/zero >"$tree/small/b.bin"
head -c 100000 /dev/zero >"$tree/middle.bin"
head -c 3000000 /dev/zero >"$root/outside/huge.bin"
ln -s "$root/outside" "$tree/link"
mkfifo "$tree/pipe"
printf 'x' >"$tree/$(printf 'bad\nname\033[2J')"

run "$BRIVANTOR" map "$tree"
[ $code -eq 0 ] || fail "map exit $code: $err"
expected=$(printf '%s\n' "$tree" "$tree/big" "$tree/middle.bin" "$tree/small" "$tree/bad?name?[2J" "$tree/empty")
[ "$(sed -n '2,$p' <<<"$out" | awk '{ $1=$2=$3=""; sub(/^ +/, ""); print }')" = "$expected" ] ||
  fail "rows not largest first, or a link or a FIFO counted, or a name printed raw: $out"
grep -Eq '^ *SIZE +FILES +PATH$' <<<"$out" || fail "header: $out"
grep -Eq "^ *(39[0-9]|40[0-9]) KB +1 +$tree/big$" <<<"$out" || fail "big folder row: $out"
grep -Eq "^ *[0-9.]+ KB +4 +$tree$" <<<"$out" || fail "the folder's own total: $out"

run "$BRIVANTOR" map --json "$tree"
# The folders' own listings count as du counts them; du also counts the link's own bytes (its
# target's name), which the map never counts.
link_bytes=$(readlink "$tree/link" | tr -d '\n' | wc -c)
python3 - "$out" "$tree" "$(du -s -B1 "$tree" | cut -f1)" "$(($(du -sb "$tree" | cut -f1) - link_bytes))" <<'PY' ||
import json, sys
answer = json.loads(sys.argv[1])
assert answer["root_path"] == sys.argv[2], answer
assert answer["status"] == "completed", answer
tree = answer["tree"]
assert tree["files"] == 4 and tree["size"] == int(sys.argv[3]), (tree, sys.argv[3])
assert tree["apparent_size"] == int(sys.argv[4]), (tree, sys.argv[4])
names = [c["name"] for c in tree["children"]]
assert names[:3] == ["big", "middle.bin", "small"], names
assert "link" not in names and "pipe" not in names, names
PY
  fail "map --json: $out"

# du lists every child; past the thousand kept, the rest are summed into one row.
mkdir "$root/crowd"
for i in $(seq 1005); do : >"$root/crowd/f$i"; done
run "$BRIVANTOR" map "$root/crowd"
[ $code -eq 0 ] && [ "$(wc -l <<<"$out")" -eq 1003 ] &&
  tail -n 1 <<<"$out" | grep -Eq '^ *0 B +5 +\(the other entries\)$' ||
  fail "crowded folder: $(tail -n 3 <<<"$out")"

run "$BRIVANTOR" map
[ $code -eq 0 ] && grep -Eq "^ *[0-9.]+ [KMG]?B +[0-9]+ +$HOME$" <<<"$out" || fail "map of the home: $out $err"

# An unreadable folder counts as empty and is told on stderr.
mkdir -p "$root/closed/shut" && head -c 5000 /dev/zero >"$root/closed/shut/c.bin" && chmod 000 "$root/closed/shut"
if [ ! -r "$root/closed/shut" ]; then
  run "$BRIVANTOR" map "$root/closed"
  [ $code -eq 0 ] && grep -q 'folders could not be read' <<<"$err" || fail "unreadable: $out $err"
fi

run "$BRIVANTOR" map "$root/missing"
[ $code -eq 1 ] && [ -z "$out" ] && grep -q "^brivantor: .*$root/missing" <<<"$err" || fail "missing folder exit $code: $err"
run "$BRIVANTOR" map "$root/missing" --json
[ $code -eq 1 ] && python3 -c 'import json,sys; assert isinstance(json.loads(sys.argv[1]), str)' "$out" ||
  fail "missing folder --json: $out"
run "$BRIVANTOR" map "$tree" "$tree/big"
[ $code -eq 2 ] || fail "two paths exit $code"
run "$BRIVANTOR" map --help
[ $code -eq 0 ] && grep -q 'PATH' <<<"$out" || fail "map --help: $out"

echo "== scan --quarantine"
eicar='X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*'
box="$HOME/box"
mkdir -p "$box"
bad="$box/$(printf 'an "odd"\nname.com')"
printf '%s' "$eicar" >"$bad"
chmod 750 "$bad"
touch -d '2020-01-02 03:04:05' "$bad"
printf '%s' "$eicar" >"$box/second.com"
printf 'plain\n' >"$box/fine.txt"

run "$BRIVANTOR" scan --quarantine "$box/fine.txt"
[ $code -eq 0 ] && ! grep -q quarantine <<<"$out" || fail "clean scan --quarantine exit $code: $out"

run "$BRIVANTOR" scan --quarantine "$box"
[ $code -eq 1 ] || fail "scan --quarantine exit $code: $out $err"
for file in "$box/an \"odd\"?name.com" "$box/second.com"; do
  grep -Fxq "$file: Brivantor.Test.EICAR.UNOFFICIAL FOUND" <<<"$out" || fail "found line of $file: $out"
  grep -Eq "^$(printf '%s' "$file" | sed 's/[.[\*^$?]/\\&/g'): moved to quarantine \([0-9a-f-]{36}\)$" <<<"$out" ||
    fail "moved line of $file: $out"
done
grep -qx 'Total errors: 0' <<<"$out" || fail "summary: $out"
[ ! -e "$bad" ] && [ ! -e "$box/second.com" ] || fail "infected files still in their folder"
[ "$(cat "$box/fine.txt")" = plain ] || fail "a clean file was touched"
grep -rlq 'EICAR-STANDARD' "$XDG_DATA_HOME" && fail "readable EICAR left in the quarantine"

run "$BRIVANTOR" quarantine list
[ $code -eq 0 ] || fail "list exit $code: $err"
grep -Eq '^ID +SIZE +QUARANTINED +REASON +PATH$' <<<"$out" || fail "list header: $out"
grep -Eq "^[0-9a-f-]{36} +68 B +[0-9-]{10} [0-9:]{8} +Brivantor\.Test\.EICAR\.UNOFFICIAL +$box/second\.com$" <<<"$out" ||
  fail "list row: $out"
[ "$(wc -l <<<"$out")" -eq 3 ] || fail "one line per entry (the odd name kept on its line): $out"

run "$BRIVANTOR" quarantine list --json
entries="$out"
id_of() { python3 - "$entries" "$1" <<'PY'
import json, sys
print(next(e["id"] for e in json.loads(sys.argv[1]) if e["original_path"] == sys.argv[2]))
PY
}
odd=$(id_of "$bad")
second=$(id_of "$box/second.com")

# A restore never replaces a file that took the place of the original.
printf 'new' >"$box/second.com"
run "$BRIVANTOR" quarantine restore "$second"
[ $code -eq 1 ] && grep -q '^brivantor: ' <<<"$err" || fail "restore over a file exit $code: $err"
[ "$(cat "$box/second.com")" = new ] || fail "restore replaced a file"
# An entry is named by any beginning of its id that no other id shares.
run "$BRIVANTOR" quarantine restore "${second:0:13}" "$root/elsewhere.com"
[ $code -eq 0 ] && [ "$out" = "$second: restored to $root/elsewhere.com" ] || fail "restore to a target: $out $err"
[ "$(cat "$root/elsewhere.com")" = "$eicar" ] || fail "restored bytes differ"

run "$BRIVANTOR" quarantine restore "$odd"
[ $code -eq 0 ] || fail "restore exit $code: $err"
[ "$(cat "$bad")" = "$eicar" ] && [ "$(stat -c '%a %Y' "$bad")" = "750 $(date -d '2020-01-02 03:04:05' +%s)" ] ||
  fail "restored file differs: $(stat -c '%a %y' "$bad")"
run "$BRIVANTOR" quarantine restore "$odd"
[ $code -eq 1 ] || fail "restoring a restored entry exit $code"

run "$BRIVANTOR" scan --quarantine --json "$bad"
[ $code -eq 1 ] || fail "scan --quarantine --json exit $code"
again=$(python3 - "$out" "$bad" <<'PY'
import json, sys
answer = json.loads(sys.argv[1])
assert [r["path"] for r in answer["records"]] == [sys.argv[2]], answer
moved = answer["quarantine"]
assert moved["failed"] == [] and len(moved["quarantined"]) == 1, moved
print(moved["quarantined"][0]["id"])
PY
) || fail "scan --quarantine --json: $out"

run "$BRIVANTOR" quarantine delete "$again" not-an-entry
[ $code -eq 1 ] && [ "$out" = "$again: deleted" ] &&
  [ "$err" = "brivantor: Quarantine entry not found: not-an-entry" ] ||
  fail "delete with an unknown id exit $code: $out $err"
[ ! -e "$bad" ] || fail "delete brought the file back"
run "$BRIVANTOR" quarantine list --json
[ "$out" = "[]" ] || fail "entries left: $out"
run "$BRIVANTOR" quarantine list
[ $code -eq 0 ] && [ "$out" = "The quarantine is empty." ] || fail "empty list: $out"
# The command line's own messages follow a French locale; the others get English.
LC_ALL=fr_FR.UTF-8 run "$BRIVANTOR" quarantine restore nothing-here
[ $code -eq 1 ] && [ "$err" = "brivantor: Entrée de quarantaine introuvable : nothing-here" ] ||
  fail "French message: $err"
LC_ALL= LC_MESSAGES=de_DE.UTF-8 LANG=fr_FR.UTF-8 run "$BRIVANTOR" quarantine list
[ "$out" = "The quarantine is empty." ] || fail "LC_MESSAGES before LANG: $out"

# A file the quarantine cannot take is said to have failed and counts as an error.
mkdir -p "$root/locked"
printf '%s' "$eicar" >"$root/locked/stuck.com"
chmod 555 "$root/locked"
if [ ! -w "$root/locked" ]; then
  run "$BRIVANTOR" scan --quarantine "$root/locked"
  [ $code -eq 1 ] && grep -q "^$root/locked/stuck.com: .* QUARANTINE FAILED$" <<<"$err" &&
    grep -qx 'Total errors: 1' <<<"$out" || fail "failed move exit $code: $out $err"
  [ -e "$root/locked/stuck.com" ] || fail "a failed move lost the file"
fi

for usage in "quarantine" "quarantine restore" "quarantine delete" "quarantine list extra" "quarantine move x"; do
  # shellcheck disable=SC2086
  run "$BRIVANTOR" $usage
  [ $code -eq 2 ] || fail "'$usage' exit $code"
done
echo "OK"
