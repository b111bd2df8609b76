#!/usr/bin/env bash
# Whole-program runs of brivantor.exe under Wine; started by tests/windows/run, which makes the
# prefix and passes BRIVANTOR_EXE, TESTS_EXE (the test program, also a helper that holds a file
# open), WINE_LOADER and SCRATCH.
set -euo pipefail
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}
ok() { echo "ok   $*"; }
windows_path() { printf 'Z:%s' "$(realpath "$1" | tr / '\\')"; }

BRIVANTOR_EXE="$(realpath "$BRIVANTOR_EXE")"
TESTS_EXE="$(realpath "$TESTS_EXE")"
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

# A TEMP named by the environment is the user's own: its files untouched for a day are listed,
# names outside the ANSI code page included, with the system's separator all along the path;
# cleaning deletes exactly those but the files some program holds open, whatever sharing it
# allows; a file of today stays (an installer may be running from it); other folders are not
# touched.
old() { touch -d '3 days ago' "$@"; }
echo keep >"$fixture/roaming/settings.ini"
echo keep >"$fixture/outside.txt"
echo junk >"$fixture/temp/old.tmp"
echo log >"$fixture/temp/sub/café.log"
echo deep >"$fixture/temp/sub/日本.tmp"
echo ro >"$fixture/temp/read-only.tmp"
echo held >"$fixture/temp/held-read.tmp"
echo held >"$fixture/temp/held-all.tmp"
old "$fixture/temp/old.tmp" "$fixture/temp/sub/café.log" "$fixture/temp/sub/日本.tmp" \
  "$fixture/temp/read-only.tmp" "$fixture/temp/held-read.tmp" "$fixture/temp/held-all.tmp"
echo fresh >"$fixture/temp/today.tmp"
"$WINE_LOADER" cmd /c "attrib +r $temp_win\\read-only.tmp" >/dev/null 2>&1 || true

export TEMP_WIN="$temp_win"
listed="$(brivantor_in_fixture call scan_for_cleaning_cmd |
  json '"\n".join(sorted(f["path"].removeprefix(__import__("os").environ["TEMP_WIN"] + "\\") for f in v["files"] if f["category"] == "temp"))')"
expected="$(printf '%s\n' held-all.tmp held-read.tmp old.tmp read-only.tmp 'sub\café.log' 'sub\日本.tmp')"
[ "$listed" = "$expected" ] && ok "scan_for_cleaning_cmd lists the day-old files of the fixture's temp folder, paths joined with \\" ||
  fail "scan_for_cleaning_cmd listed [$listed], want [$expected]"

map="$(brivantor call disk_map_cmd "{\"rootPath\":\"$(windows_path "$fixture" | sed 's/\\/\\\\/g')\",\"depth\":2}" |
  json 'v["tree"]["files"]')"
# The fixture's nine files, and the history the cleaning scan above recorded in LOCALAPPDATA with
# the lock its writers take.
[ "$map" = "11" ] && ok "disk_map_cmd counts the fixture's files" || fail "disk_map_cmd counted [$map] files, want 11"

# Two programs hold a file open each: one shares reading only, the other deletion as well.
holder_output="$SCRATCH/holders"
: >"$holder_output"
holders=()
for sharing in read all; do
  "$WINE_LOADER" "$TESTS_EXE" --hold-open "$temp_win\\held-$sharing.tmp" "$sharing" 60 \
    >>"$holder_output" 2>/dev/null &
  holders+=($!)
done
for _ in $(seq 1 60); do
  [ "$(grep -c held "$holder_output")" = 2 ] && break
  sleep 1
done
brivantor_in_fixture call clean_temp_files_cmd >/dev/null
for holder in "${holders[@]}"; do kill "$holder" 2>/dev/null || true; done
wait "${holders[@]}" 2>/dev/null || true
# Brivantor's own history of these runs stays beside the fixture's files.
left="$(cd "$fixture" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')"
want="local/brivantor/history.jsonl local/brivantor/history.jsonl.lock outside.txt roaming/settings.ini temp/held-all.tmp temp/held-read.tmp temp/today.tmp "
[ "$left" = "$want" ] &&
  ok "clean_temp_files_cmd deletes the day-old files nobody holds open" ||
  fail "after cleaning the fixture holds [$left], want [$want]"

# The heuristic scan judges a folder written with the system's separator as it judges one
# written with "/", and answers the path as the system writes it.
mkdir -p "$fixture/AppData/Local/Temp"
echo MZ >"$fixture/AppData/Local/Temp/update.exe"
scan_root="$(windows_path "$fixture/AppData/Local/Temp")"
export SCAN_ROOT="$scan_root"
found="$(brivantor call scan_for_malware_cmd "{\"rootPath\":\"$(printf '%s' "$scan_root" | sed 's/\\/\\\\/g')\",\"limit\":100}" |
  json '" ".join(f["path"] for f in v)')"
[ "$found" = "$scan_root\\update.exe" ] &&
  ok "scan_for_malware_cmd finds update.exe below AppData\\Local\\Temp" ||
  fail "scan_for_malware_cmd found [$found], want [$scan_root\\update.exe]"

# Started without arguments, the Windows build says it is the command line and shows its help.
bare_err="$("$WINE_LOADER" "$BRIVANTOR_EXE" 2>&1 >/dev/null || true)"
bare_out="$("$WINE_LOADER" "$BRIVANTOR_EXE" 2>/dev/null || true)"
case "$bare_err|$bare_out" in
  *"is the command line"*"|"*call*) ok "brivantor.exe without arguments shows the command line's help" ;;
  *) fail "brivantor.exe without arguments: [$bare_err] [$bare_out]" ;;
esac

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
