#!/usr/bin/env bash
# Cleaning keeps what a person needs, proven on profiles the real browsers make: Firefox with a
# profile in ~/.config/mozilla/firefox and one in ~/.mozilla/firefox, Chromium with "Default"
# and "Profile 1", each having visited a local site that sets a cookie, writes localStorage and
# IndexedDB, installs a service worker with a cached response and loads enough scripts and
# images to fill the caches. Every row the program lists is cleaned (but the Trash, the shared
# temporary files and what needs root); then the caches are gone, every store is byte for byte
# and row for row what it was, and each browser, started again, reads back every value.
#
# A program without the cleaner definitions is cleaned with its four category commands instead:
# the test then shows what today's rules take and exits 77.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
pages=$(cd "$(dirname "${BASH_SOURCE[0]}")/../support/browser-pages" && pwd)
chromium=${CHROMIUM:-chromium}
firefox=${FIREFOX:-firefox-esr}
for program in "$chromium" "$firefox" sqlite3 python3 timeout; do
  if ! command -v "$program" >/dev/null; then
    echo "real browsers: skipped ($program not installed)"
    exit 77
  fi
done
fail() { echo "FAIL: $*" >&2; exit 1; }

# The fixture's own path must hold no cleanable word, or the generic rules would take it all.
has_word() { python3 -c 'import re,sys; sys.exit(re.search(r"(cache|temp|tmp)(?![a-z])", sys.argv[1].lower()) is None)' "$1"; }
base=$PWD
if has_word "$base"; then base=/dev/shm; fi
home=$(mktemp -d "$base/real-browsers.XXXXXX")
server=
browser=
cleanup() {
  if [ -n "$browser" ]; then kill "$browser" 2>/dev/null || true; wait "$browser" 2>/dev/null || true; fi
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$home"
}
trap cleanup EXIT
trap 'exit 143' INT TERM
! has_word "$home" || fail "fixture path $home holds a cleanable word"

unset TEMP APPDATA LOCALAPPDATA
export HOME="$home/person" XDG_CONFIG_HOME="$home/person/.config" XDG_CACHE_HOME="$home/person/.cache" \
  XDG_DATA_HOME="$home/person/.local/share" XDG_STATE_HOME="$home/person/.local/state" \
  TMPDIR="$home/scratch"
mkdir -p "$HOME" "$TMPDIR"
work="$home/work"
mkdir -p "$work"
reports="$work/reports.jsonl"
log="$work/browsers.log"
: >"$reports"

PYTHONUNBUFFERED=1 python3 "$pages/serve.py" "$work/port" "$reports" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 300); do [ -s "$work/port" ] && break; kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
[ -s "$work/port" ] || fail "the local web server did not start: $(cat "$work/server.log")"
origin="http://127.0.0.1:$(cat "$work/port")"

# Runs one browser in the background so the trap can end it; the page closes its own window.
run_browser() {
  local status=0
  timeout -k 5 120 "$@" >>"$log" 2>&1 &
  browser=$!
  wait "$browser" || status=$?
  browser=
  return "$status"
}
reported() { python3 -c 'import json,sys; sys.exit(not any(
  e["who"] == sys.argv[2] and e["phase"] == sys.argv[3] for e in map(json.loads, open(sys.argv[1]))))' \
  "$reports" "$1" "$2"; }
# visit WHO KIND PROFILE PAGE
visit() {
  local who=$1 kind=$2 profile=$3 page=$4 url="$origin/$4.html?who=$1"
  # A headless browser starting on a loaded machine now and then gives up on its first page;
  # one more try tells a slow start from a page that really cannot run.
  for _ in 1 2; do
    if [ "$kind" = chromium ]; then
      run_browser "$chromium" --no-sandbox --headless --disable-gpu --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --password-store=basic --user-data-dir="$XDG_CONFIG_HOME/chromium" \
        --profile-directory="$profile" "$url" || true
    else
      run_browser "$firefox" --headless --no-remote --profile "$profile" "$url" || true
    fi
    if reported "$who" "$page"; then return 0; fi
  done
  tail -20 "$log" >&2
  fail "$who did not report its $page page"
}

# Firefox makes its own profiles: in ~/.config/mozilla/firefox while ~/.mozilla is absent, then
# in ~/.mozilla/firefox once that folder exists, as on a desktop that had both versions.
firefox_profile() {
  local root=$1
  timeout -k 5 60 "$firefox" --headless -CreateProfile visits >>"$log" 2>&1 || fail "firefox could not make a profile"
  local made
  made=$(find "$root" -maxdepth 1 -name '*.visits' -type d | head -1)
  if [ -z "$made" ] || [ ! -f "$root/profiles.ini" ]; then fail "firefox made no profile in $root"; fi
  cp "$pages/firefox-user.js" "$made/user.js"
  echo "$made"
}
profiles="$work/profiles.tsv"
: >"$profiles"
firefox_config=$(firefox_profile "$XDG_CONFIG_HOME/mozilla/firefox")
visit firefox-config firefox "$firefox_config" write
mkdir -p "$HOME/.mozilla/firefox"
firefox_home=$(firefox_profile "$HOME/.mozilla/firefox")
visit firefox-home firefox "$firefox_home" write
# Each made while its root was the one in use, so its cache went below the cache home.
printf 'firefox-config\tfirefox\t%s\t%s\n' "$firefox_config" "$XDG_CACHE_HOME/mozilla/firefox/${firefox_config##*/}" >>"$profiles"
printf 'firefox-home\tfirefox\t%s\t%s\n' "$firefox_home" "$XDG_CACHE_HOME/mozilla/firefox/${firefox_home##*/}" >>"$profiles"
for name in Default "Profile 1"; do
  who=chromium-$(echo "$name" | tr 'A-Z ' 'a-z-')
  visit "$who" chromium "$name" write
  printf '%s\tchromium\t%s\t%s\n' "$who" "$XDG_CONFIG_HOME/chromium/$name" "$XDG_CACHE_HOME/chromium/$name" >>"$profiles"
done

# What a person adds with the browsers closed: a bookmark and a saved login in each. Only the
# logins' presence is checked, so their secrets are placeholders, not the browsers' encryption.
now_us=$(($(date +%s) * 1000000))
while IFS=$'\t' read -r -u 3 who kind profile _; do
  if [ "$kind" = chromium ]; then
    python3 - "$profile/Bookmarks" "$origin" <<'PY'
import json, sys
path, origin = sys.argv[1:]
def folder(id_, name, guid, children):
    return {"children": children, "date_added": "13370000000000000", "date_last_used": "0",
            "date_modified": "13370000000000000", "guid": guid, "id": id_, "name": name, "type": "folder"}
page = {"date_added": "13370000000000000", "date_last_used": "0", "guid": "7f0e1c2a-0000-4000-8000-000000000042",
        "id": "4", "name": "Kept page", "type": "url", "url": origin + "/write.html"}
roots = {"bookmark_bar": folder("1", "Bookmarks bar", "0bc5d13f-2cba-5d74-951f-3f233fe6c908", [page]),
         "other": folder("2", "Other bookmarks", "82b081ec-3dd3-529c-8475-ab6c344590dd", []),
         "synced": folder("3", "Mobile bookmarks", "4cf2e351-0e85-532b-bb37-df045d8f8d0f", [])}
with open(path, "w") as out:
    json.dump({"roots": roots, "version": 1}, out, indent=3)
PY
    # The backup the browser keeps of the file it loaded last.
    cp "$profile/Bookmarks" "$profile/Bookmarks.bak"
    sqlite3 "$profile/Login Data" "INSERT INTO logins (origin_url, action_url, username_element,
      username_value, password_element, password_value, signon_realm, date_created,
      blacklisted_by_user, scheme) VALUES ('$origin/', '$origin/', 'user', 'person',
      'password', X'763130', '$origin/', 13370000000000000, 0, 0);"
  else
    sqlite3 "$profile/places.sqlite" "
      INSERT INTO moz_bookmarks (type, fk, parent, position, title, dateAdded, lastModified, guid)
        SELECT 1, p.id, t.id, (SELECT count(*) FROM moz_bookmarks WHERE parent = t.id), 'Kept page',
               $now_us, $now_us, 'keptbookmark'
        FROM moz_places p, moz_bookmarks t
        WHERE p.url LIKE '$origin/write.html%' AND t.guid = 'toolbar_____' LIMIT 1;
      UPDATE moz_places SET foreign_count = foreign_count + 1
        WHERE id = (SELECT fk FROM moz_bookmarks WHERE guid = 'keptbookmark');"
    [ "$(sqlite3 "$profile/places.sqlite" "SELECT count(*) FROM moz_bookmarks WHERE guid = 'keptbookmark'")" = 1 ] ||
      fail "$who: no visit to bookmark"
    sqlite3 "$profile/logins.db" "INSERT INTO loginsL (origin, formActionOrigin, usernameField,
      passwordField, timeCreated, timePasswordChanged, secFields, guid) VALUES ('$origin',
      '$origin', 'user', 'password', $((now_us / 1000)), $((now_us / 1000)), 'placeholder',
      '{4b1d0a5e-0000-4000-8000-000000000042}');"
  fi
done 3<"$profiles"

python3 "$pages/profile_state.py" record "$profiles" "$work/before.json" ||
  fail "the browsers did not fill their caches and stores: the clean would prove nothing"

# Clean every listed row but the Trash, the shared temporary files and what needs root.
clean_every_row() {
  local ids answer
  ids=$(python3 -c '
import json, sys
listing = json.loads(sys.argv[1])
print(json.dumps([row["id"] for c in listing["cleaners"]
                  if c["id"] not in ("trash", "temporary_files") and not c["needs_root"]
                  for row in c["rows"]]))' "$1")
  # Another program's browser running on this machine makes the cleaner wait: so do we, a while.
  for _ in $(seq 12); do
    answer=$("$BRIVANTOR" call clean_cleaners_cmd "{\"ids\":$ids}" 2>>"$work/clean.log") ||
      fail "clean_cleaners_cmd: $answer"
    running=$(python3 -c 'import json,sys; print(" ".join(c["id"] for c in json.loads(sys.argv[1])["cleaners"]
      if c.get("skipped") == "running"))' "$answer")
    [ -z "$running" ] && break
    echo "waiting: $running running elsewhere on this machine"
    sleep 10
  done
  [ -z "$running" ] || fail "cleaners skipped while running: $running"
  python3 -c 'import json,sys; a=json.loads(sys.argv[1])
print("cleaned %d rows: %s files, %s bytes" % (len(json.loads(sys.argv[2])), a["files_deleted"], a["space_freed"]))' \
    "$answer" "$ids"
}
if listing=$("$BRIVANTOR" call list_cleaners_cmd '{}' 2>/dev/null); then
  mode=cleaners
  clean_every_row "$listing"
elif [ "$listing" = '"command list_cleaners_cmd not found"' ]; then
  mode=categories
  for category in temp browser logs cache; do
    "$BRIVANTOR" call clean_category_cmd "{\"category\":\"$category\"}" >/dev/null 2>>"$work/clean.log" ||
      fail "clean_category_cmd $category"
  done
  echo "cleaned the four categories (no cleaner definitions in this program)"
else
  fail "list_cleaners_cmd: $listing"
fi

python3 "$pages/profile_state.py" record "$profiles" "$work/after.json" >/dev/null || true
kept=0
python3 "$pages/profile_state.py" compare "$work/before.json" "$work/after.json" || kept=$?

# The browsers, started again, find what the person left.
while IFS=$'\t' read -r -u 3 who kind profile _; do
  if [ "$kind" = chromium ]; then profile=$(basename "$profile"); fi
  visit "$who" "$kind" "$profile" read
done 3<"$profiles"
read_back=0
mapfile -t everyone < <(cut -f1 "$profiles")
python3 "$pages/read_back.py" "$reports" "$origin" "${everyone[@]}" || read_back=$?
python3 "$pages/profile_state.py" reopened "$work/before.json" "$profiles" || read_back=$?

if [ "$mode" = categories ]; then
  echo "real browsers: skipped: the cleaner definitions are missing (list_cleaners_cmd unknown);" \
    "the category commands' losses are listed above"
  exit 77
fi
[ "$kept" = 0 ] || fail "the clean left cache files behind or changed what a person keeps (above)"
[ "$read_back" = 0 ] || fail "the browsers lost what they had stored"
echo "real browsers: ok"
