#!/usr/bin/env bash
# map --export, --import and --since-last with the real ncdu: what the map writes, ncdu opens
# with the same names and figures (plain, gzip and zstd); what ncdu writes, the map opens with
# ncdu's own totals; hostile exports are refused; a folder that gained 1 GB shows +1 GB.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
command -v ncdu >/dev/null || { echo "ncdu is not installed (scripts/install-deps)"; exit 77; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { set +e; out=$("$@" 2>"$root/stderr"); code=$?; err=$(cat "$root/stderr"); set -e; }

unset LANGUAGE
export LC_ALL=C.UTF-8
export HOME="$root/home" XDG_CACHE_HOME="$root/cache" XDG_STATE_HOME="$root/state" \
  XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config"
mkdir -p "$HOME"

tree="$HOME/tree"
mkdir -p "$tree/big/deep" "$tree/small" "$tree/$(printf 'caf\xe9')"
head -c 400000 /dev/urandom >"$tree/big/deep/a.bin"
head -c 20000 /dev/urandom >"$tree/small/b.bin"
ln "$tree/small/b.bin" "$tree/big/b-again.bin"
printf 'x' >"$tree/$(printf 'bad\nname "q" \\')"
printf 'y' >"$tree/$(printf 'caf\xe9')/$(printf '\xff\xfe')"
ln -s /etc "$tree/link"

# What ncdu understood of an export: every entry's path and the sum of its dsize, a file with
# several names once, as ncdu itself counts.
cat >"$root/ncdu_sum.py" <<'PY'
import json, sys
data = json.loads(sys.stdin.buffer.read().decode("utf-8", "surrogateescape"))
assert data[0] == 1, data[:2]
seen, names, total = set(), [], 0
def walk(entry, prefix, dev):
    global total
    info = entry[0] if isinstance(entry, list) else entry
    dev = info.get("dev", dev)
    if info.get("hlnkc"):
        if (dev, info["ino"]) in seen:
            return
        seen.add((dev, info["ino"]))
    path = prefix + "/" + info["name"] if prefix else info["name"]
    names.append(path)
    total += info.get("dsize", 0)
    if isinstance(entry, list):
        for child in entry[1:]:
            walk(child, path, dev)
walk(data[3], "", 0)
print(total)
for name in sorted(n.encode("utf-8", "surrogateescape") for n in names):
    sys.stdout.buffer.write(name.replace(b"\n", b"\\n") + b"\n")
PY
ncdu_view() { python3 "$root/ncdu_sum.py"; }

run "$BRIVANTOR" map --json "$tree"
[ $code -eq 0 ] || fail "map: $err"
map_size=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["tree"]["size"])' "$out")

echo "== the map's exports open in ncdu with the map's figures and names"
expected_names=$(cd "$HOME" && find tree \( -type d -o -type f \) -print0 |
  python3 -c '
import sys
names = sys.stdin.buffer.read().split(b"\0")[:-1]
for n in sorted(b"'"$HOME"'/" + n for n in names):
    sys.stdout.buffer.write(n.replace(b"\n", b"\\n") + b"\n")')
for name in plain.json packed.json.gz packed.json.zst; do
  run "$BRIVANTOR" map --export "$root/$name" "$tree"
  [ $code -eq 0 ] || fail "export $name: $code $err"
  grep -q "$root/$name" <<<"$out" || fail "export $name not told: $out"
  case $name in
    *.gz) unpack=(gzip -dc) ;;
    *.zst) unpack=(zstd -dcq) ;;
    *) unpack=(cat) ;;
  esac
  "${unpack[@]}" "$root/$name" >"$root/unpacked.json" || fail "$name is not what its name says"
  reexport=$(timeout 60 ncdu -f "$root/unpacked.json" -o - 2>"$root/ncdu.err") ||
    fail "ncdu -f $name: $(cat "$root/ncdu.err")"
  view=$(ncdu_view <<<"$reexport")
  [ "$(head -1 <<<"$view")" = "$map_size" ] ||
    fail "ncdu counts $(head -1 <<<"$view") bytes in $name, the map $map_size"
  # The second name of the linked file is there, with no bytes of its own.
  got_names=$(tail -n +2 <<<"$view" | grep -av '/b-again.bin$' || true)
  want_names=$(grep -av '/b-again.bin$' <<<"$expected_names")
  [ "$got_names" = "$want_names" ] || fail "names in $name: $got_names // $want_names"
done

echo "== ncdu's exports open in the map with ncdu's totals"
timeout 60 ncdu -o "$root/ncdu.json" "$tree" 2>/dev/null || fail "ncdu -o"
gzip -c "$root/ncdu.json" >"$root/ncdu.json.gz"
zstd -q -c "$root/ncdu.json" >"$root/ncdu.zst"
cp "$root/ncdu.json.gz" "$root/named-plain.json"  # judged by its bytes, not its name
ncdu_total=$(ncdu_view <"$root/ncdu.json" | head -1)
for name in ncdu.json ncdu.json.gz ncdu.zst named-plain.json; do
  run "$BRIVANTOR" map --import "$root/$name" --json
  [ $code -eq 0 ] || fail "import $name: $out $err"
  python3 - "$out" "$tree" "$ncdu_total" <<'PY' || fail "import $name: $out"
import json, sys
answer = json.loads(sys.argv[1])
assert answer["imported"] is True and answer["source"]["program"] == "ncdu", answer
assert answer["root_path"] == sys.argv[2], answer["root_path"]
assert answer["tree"]["size"] == int(sys.argv[3]), (answer["tree"]["size"], sys.argv[3])
names = {c["name"] for c in answer["tree"]["children"]}
assert {"big", "small", "caf\ufffde9"} <= names, names
PY
done
run "$BRIVANTOR" map --import "$root/ncdu.json"
[ $code -eq 0 ] || fail "import as a table: $err"
grep -Eq "^ *[0-9.]+ KB +[0-9]+ +$tree/big$" <<<"$out" || fail "imported table: $out"
grep -q "ncdu" <<<"$err" || fail "the import does not say whose export it is: $err"

echo "== hostile exports are refused, deep ones summed"
printf '[1,2,{},[{"name":"/r"},{"name":"../../etc/passwd","dsize":1}]]' >"$root/slash.json"
printf '[1,2,{},[{"name":"/r"},{"name":"a","dsize":1}]' >"$root/cut.json"
head -c 10000000 /dev/zero | gzip -c >"$root/bomb.json.gz"
for name in slash.json cut.json bomb.json.gz missing.json; do
  run "$BRIVANTOR" map --import "$root/$name"
  [ $code -eq 1 ] || fail "$name accepted: $code $out"
  [ -z "$out" ] || fail "$name printed a map: $out"
done
python3 -c '
n = 50000
print("[1,2,{},[{\"name\":\"/r\"}" + ",[{\"name\":\"d\",\"dsize\":1}" * n + ",{\"name\":\"f\",\"dsize\":7}" + "]" * n + "]]")
' >"$root/deep.json"
run "$BRIVANTOR" map --import "$root/deep.json" --json
[ $code -eq 0 ] || fail "deep export: $err"
python3 -c 'import json,sys; assert json.loads(sys.argv[1])["tree"]["size"] == 50007' "$out" ||
  fail "deep export's total"

echo "== what grew"
export XDG_CACHE_HOME="$root/cache-growth"  # the maps above were kept too: start with none
grown="$HOME/grown"
mkdir -p "$grown/photos/2024" "$grown/music"
head -c 100000 /dev/urandom >"$grown/music/song.mp3"
run "$BRIVANTOR" map --since-last "$grown"
[ $code -eq 0 ] || fail "first map: $err"
grep -q "no earlier map" <<<"$err" || fail "a first map claims a comparison: $err"
[ "$(find "$XDG_CACHE_HOME/brivantor/maps" -type f | wc -l)" -eq 1 ] || fail "map not kept"
[ "$(stat -c %a "$XDG_CACHE_HOME/brivantor/maps"/*)" = 600 ] || fail "kept map readable by others"
# 1 GB the map counts: allocated blocks, as du counts them.
fallocate -l 1G "$grown/photos/2024/video.mp4" 2>/dev/null ||
  head -c 1073741824 /dev/zero >"$grown/photos/2024/video.mp4"
run "$BRIVANTOR" map --since-last "$grown"
[ $code -eq 0 ] || fail "second map: $err"
grep -q "^Changes since [0-9]* [A-Z][a-z]* [0-9]*:$" <<<"$out" || fail "no date said: $out"
row=$(sed -n 4p <<<"$out")
grep -Eq "^ *1(\.0[0-9])? GB +1 +\+1(\.0[0-9])? GB +$grown/photos$" <<<"$row" ||
  fail "photos is not first with +1 GB: $out"
grep -Eq "^ *[0-9.]+ KB +1 +0 B +$grown/music$" <<<"$out" || fail "music changed: $out"
run "$BRIVANTOR" map --json "$grown"
python3 - "$out" <<'PY' || fail "growth in the JSON answer: $out"
import json, sys
answer = json.loads(sys.argv[1])
photos = next(c for c in answer["tree"]["children"] if c["name"] == "photos")
# The third map compares with the second: nothing grew since.
assert photos["growth"] == 0, photos
assert answer["previous"]["time"].endswith("Z"), answer["previous"]
PY
LANGUAGE=fr run "$BRIVANTOR" map --since-last "$grown"
grep -q "^Évolution depuis le [0-9]* [a-zéû]* [0-9]* :$" <<<"$out" || fail "French date: $out"

# Another path to the same folder is the same folder.
ln -s "$grown" "$HOME/grown-link"
run "$BRIVANTOR" map --since-last "$HOME/grown-link"
grep -q "^Changes since" <<<"$out" || fail "the same folder by a link is another folder: $out $err"
[ "$(find "$XDG_CACHE_HOME/brivantor/maps" -type f | wc -l)" -eq 1 ] || fail "two files for one folder"

# A damaged kept map is not believed, and the next map replaces it.
for kept in "$XDG_CACHE_HOME/brivantor/maps"/*; do printf '{"version":1,' >"$kept"; done
run "$BRIVANTOR" map --since-last "$grown"
[ $code -eq 0 ] && grep -q "no earlier map" <<<"$err" || fail "damaged kept map: $out $err"
echo OK
