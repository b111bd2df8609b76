#!/usr/bin/env bash
# Whole-program runs of brivantor.exe under Wine; started by tests/windows/run, which makes the
# prefix and passes BRIVANTOR_EXE, WINE_LOADER and SCRATCH.
set -euo pipefail
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}
ok() { echo "ok   $*"; }
windows_path() { printf 'Z:%s' "$(realpath "$1" | tr / '\\')"; }

BRIVANTOR_EXE="$(realpath "$BRIVANTOR_EXE")"
exe="$(windows_path "$BRIVANTOR_EXE")"
fixture="$SCRATCH/fixture"
mkdir -p "$fixture/temp/sub" "$fixture/roaming" "$fixture/local"
temp_win="$(windows_path "$fixture/temp")"

# Wine sets TEMP, APPDATA and LOCALAPPDATA itself for every program it starts, so the fixture's
# folders are set by the command shell just before the program runs.
brivantor_in_fixture() {
  "$WINE_LOADER" cmd /c "set TEMP=$temp_win&& set APPDATA=$(windows_path "$fixture/roaming")&& set LOCALAPPDATA=$(windows_path "$fixture/local")&& $exe $*" 2>/dev/null
}
brivantor() { "$WINE_LOADER" "$BRIVANTOR_EXE" "$@" 2>/dev/null; }
json() { python3 -c "import json,sys; v=json.load(sys.stdin); print($1)"; }

home="$(brivantor call get_home_dir_cmd | json 'v')"
case "$home" in
  [A-Za-z]:\\*) ok "get_home_dir_cmd answers the profile folder ($home)" ;;
  *) fail "get_home_dir_cmd answered [$home]" ;;
esac

total="$(brivantor call analyze_disk_cmd | json 'v["total_size"] > 0 and 0 <= v["free_size"] <= v["total_size"]')"
[ "$total" = "True" ] && ok "analyze_disk_cmd gives the system drive's figures" || fail "analyze_disk_cmd figures"

available="$(brivantor call is_clamav_available_cmd)"
[ "$available" = "false" ] && ok "is_clamav_available_cmd answers false" || fail "is_clamav_available_cmd answered [$available]"

# A TEMP named by the environment is the user's own: all its files are listed, names outside
# the ANSI code page included, and cleaning deletes exactly those; other folders are not touched.
old() { touch -d '3 days ago' "$@"; }
echo keep >"$fixture/roaming/settings.ini"
echo keep >"$fixture/outside.txt"
echo junk >"$fixture/temp/old.tmp"
echo log >"$fixture/temp/sub/café.log"
echo deep >"$fixture/temp/sub/日本.tmp"
echo ro >"$fixture/temp/read-only.tmp"
old "$fixture/temp/old.tmp" "$fixture/temp/sub/café.log" "$fixture/temp/sub/日本.tmp" \
  "$fixture/temp/read-only.tmp"
echo fresh >"$fixture/temp/today.tmp"
"$WINE_LOADER" cmd /c "attrib +r $temp_win\\read-only.tmp" >/dev/null 2>&1 || true

listed="$(brivantor_in_fixture call scan_for_cleaning_cmd |
  json '"\n".join(sorted(f["path"].replace("\\", "/").split("/temp/", 1)[1] for f in v["files"] if f["category"] == "temp"))')"
expected="$(printf '%s\n' old.tmp read-only.tmp sub/café.log sub/日本.tmp today.tmp)"
[ "$listed" = "$expected" ] && ok "scan_for_cleaning_cmd lists every file of the fixture's temp folder" ||
  fail "scan_for_cleaning_cmd listed [$listed], want [$expected]"

map="$(brivantor call disk_map_cmd "{\"rootPath\":\"$(windows_path "$fixture" | sed 's/\\/\\\\/g')\",\"depth\":2}" |
  json 'v["tree"]["files"]')"
[ "$map" = "7" ] && ok "disk_map_cmd counts the fixture's files" || fail "disk_map_cmd counted [$map] files, want 7"

brivantor_in_fixture call clean_temp_files_cmd >/dev/null
left="$(cd "$fixture" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')"
[ "$left" = "outside.txt roaming/settings.ini " ] &&
  ok "clean_temp_files_cmd deletes exactly the listed files" ||
  fail "after cleaning the fixture holds [$left]"

# Started from a folder whose name the ANSI code page cannot hold, the program finds and reads
# the .env there instead of failing on the name.
mkdir -p "$fixture/日本"
printf 'CLOUDMERSIVE_API_KEY=from-env-file\n' >"$fixture/日本/.env"
loaded="$(cd "$fixture/日本" && "$WINE_LOADER" "$BRIVANTOR_EXE" call get_home_dir_cmd 2>&1 >/dev/null || true)"
case "$loaded" in
  *"Environment variables loaded from .env"*) ok ".env found from a folder named 日本" ;;
  *) fail ".env from a folder named 日本: [$loaded]" ;;
esac

exit $((failures > 0))
