#!/usr/bin/env bash
# A real Chromium profile survives every cleaner: its LevelDB stores (site storage, sessions,
# extension state) keep their "000003.log" write-ahead logs, a value written to localStorage is
# read back afterwards, and the browser caches under the cache home are what goes. The Chromium
# definition is the program's own (cleaners/linux/chromium.json beside it), else the fixture's,
# given as the person's.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
browser=${CHROMIUM:-/usr/bin/chromium}
if [ ! -x "$browser" ]; then echo "chromium profile: skipped ($browser not installed)"; exit 0; fi
fail() { echo "FAIL: $*" >&2; exit 1; }

# The fixture's own path must hold no cleanable word, or every file below it would be selected:
# the build tree when it is free of them (a checkout under /tmp is not), else shared memory.
has_word() { python3 -c 'import re,sys; sys.exit(re.search(r"(cache|temp|tmp)(?![a-z])", sys.argv[1].lower()) is None)' "$1"; }
base=$PWD
if has_word "$base"; then base=/dev/shm; fi
home=$(mktemp -d "$base/chromium-home.XXXXXX")
server=
cleanup() { [ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$home"; }
trap cleanup EXIT
! has_word "$home" || fail "fixture path $home holds a cleanable word"

unset TEMP APPDATA LOCALAPPDATA
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
  XDG_STATE_HOME="$home/.local/state" XDG_DATA_HOME="$home/.local/share" TMPDIR="$home/scratch"
mkdir -p "$home/site" "$TMPDIR"
shipped="$(dirname "$BRIVANTOR")/cleaners/linux/chromium.json"
if [ ! -f "$shipped" ]; then
  mkdir -p "$XDG_CONFIG_HOME/brivantor/cleaners"
  cp "$(dirname "$0")/../cleaner/definitions/linux/chromium.json" "$XDG_CONFIG_HOME/brivantor/cleaners/"
fi
profile="$XDG_CONFIG_HOME/chromium"
caches="$XDG_CACHE_HOME/chromium/Default"

cat >"$home/site/write.html" <<'HTML'
<!doctype html><html><head><script src="app.js"></script></head><body><p id="out">pending</p>
<script>localStorage.setItem('brivantor-check', 'kept-42');
document.getElementById('out').textContent = 'written=' + localStorage.getItem('brivantor-check');</script>
</body></html>
HTML
cat >"$home/site/read.html" <<'HTML'
<!doctype html><html><body><p id="out">pending</p>
<script>document.getElementById('out').textContent = 'value=' + localStorage.getItem('brivantor-check');</script>
</body></html>
HTML
# Enough script for the code cache to keep a compiled copy.
python3 -c 'print("\n".join("function g%d(a,b){var s=0;for(var k=0;k<a;k++){s+=k*b+%d}return s}" % (i, i) for i in range(2000)))' >"$home/site/app.js"

(cd "$home/site" && PYTHONUNBUFFERED=1 exec python3 -m http.server 0 --bind 127.0.0.1 >"$home/http.log" 2>&1) &
server=$!
port=
for _ in $(seq 50); do
  port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$home/http.log" | head -1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "no local web server"

visit() {
  timeout 120 "$browser" --no-sandbox --headless --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$profile" --dump-dom "http://127.0.0.1:$port/$1" 2>/dev/null
}
digest() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum); }

# A headless browser starting on a loaded machine now and then gives up on its first page; one
# more try tells a slow start from a page that really cannot write.
visit write.html | grep -q 'written=kept-42' || visit write.html | grep -q 'written=kept-42' ||
  fail "the page could not write localStorage"
[ "$(find "$profile" -name 000003.log | wc -l)" -ge 9 ] || fail "expected the profile's LevelDB logs"
digest "$profile" >"$home/profile.before"

# While the browser runs its cleaner waits: the headless browser's processes take a moment to end.
chromium_running() {
  "$BRIVANTOR" call list_cleaners_cmd 2>/dev/null | python3 -c '
import json, sys
listing = json.load(sys.stdin)
sys.exit(0 if any(c["id"] == "chromium" and c["running"] for c in listing["cleaners"]) else 1)'
}
for _ in $(seq 100); do chromium_running || break; sleep 0.3; done
! chromium_running || fail "chromium still counts as running"
scan=$("$BRIVANTOR" call scan_for_cleaning_cmd 2>/dev/null) || fail "scan exit $?"
python3 - "$scan" "$caches" "$profile" <<'PY' || fail "scan answer"
import json, os, re, sys
scan, caches, profile = json.loads(sys.argv[1]), sys.argv[2], sys.argv[3]
expected = []
for folder in ("Cache", "Code Cache"):
    for root, dirs, files in os.walk(os.path.join(caches, folder)):
        expected += [os.path.join(root, f) for f in files if os.path.isfile(os.path.join(root, f))]
browser = [f["path"] for f in scan["files"] if f["category"] == "browser"]
assert expected, "no cache files were made"
assert set(expected) <= set(browser), (browser, expected)
# Whatever else the definition takes lies in the cache home or in a cache folder of the profile.
def cache_like(path):
    below = os.path.relpath(path, profile).split("/")[:-1]
    return any(re.search(r"cache", part.lower()) or part == "Crash Reports" for part in below)
for path in browser:
    assert path.startswith(caches + "/") or (path.startswith(profile + "/") and cache_like(path)), path
assert all(f["cleaner"].startswith("chromium.") for f in scan["files"] if f["category"] == "browser")
for f in scan["files"]:
    folder = os.path.dirname(f["path"])
    names = os.listdir(folder)
    assert not ("CURRENT" in names and any(n.startswith("MANIFEST-") for n in names)), f
PY

# The temporary files' cleaner works in /tmp and /var/tmp, outside this fixture: not run here.
for cleaner in clean_browser_cache_cmd clean_log_files_cmd clean_app_cache_cmd; do
  "$BRIVANTOR" call "$cleaner" >/dev/null 2>&1 || fail "$cleaner exit $?"
done
"$BRIVANTOR" call clean_cleaners_cmd '{"ids":["chromium"]}' >/dev/null 2>&1 || fail "clean_cleaners_cmd exit $?"

[ -z "$(find "$caches/Cache" "$caches/Code Cache" -type f)" ] || fail "browser caches left behind"
digest "$profile" >"$home/profile.after"
python3 - "$home/profile.before" "$home/profile.after" <<'PY' || fail "profile changed outside its caches"
import re, sys
def read(name):
    return {line[66:].strip(): line[:64] for line in open(name)}
before, after = read(sys.argv[1]), read(sys.argv[2])
# Only the definition's cache folders change (GPUCache and the like) and its crash reports, never
# the crash reporter's own settings; the generic cleaners never enter a profile.
def in_cache_folder(path):
    parts = path.split("/")[:-1]
    if len(parts) > 2 and parts[1] == "Crash Reports":
        return True
    return any(re.search(r"cache(?![a-z])", part.lower()) for part in parts)
changed = [p for p, d in before.items() if after.get(p) != d and not in_cache_folder(p)]
assert not changed, changed
assert all(after[p] == before[p] for p in after if p in before)
PY

visit read.html | grep -q 'value=kept-42' || fail "localStorage was lost"
echo "chromium profile: ok"
