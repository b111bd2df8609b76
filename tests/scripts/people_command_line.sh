#!/usr/bin/env bash
# The subcommands for people (scan, clean, disk, large, top, startup) on fixture folders: their
# text, their exit codes, --json, and that clean deletes only the categories it is given.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
root=$(mktemp -d)
scanner=""
cleanup() {
  if [ -n "$scanner" ]; then kill -9 "$scanner" 2>/dev/null || true; fi
  rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { set +e; out=$("$@" 2>"$root/stderr"); code=$?; err=$(cat "$root/stderr"); set -e; }

export LC_ALL=C.UTF-8
export HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache" \
  XDG_CONFIG_HOME="$root/config" XDG_STATE_HOME="$root/state" XDG_CONFIG_DIRS="$root/xdg" \
  TEMP="$root/temp" APPDATA="$root/appdata" LOCALAPPDATA="$root/localappdata"
mkdir -p "$HOME/Downloads" "$HOME/clean" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" \
  "$XDG_STATE_HOME" "$root/xdg" "$TEMP" "$APPDATA" "$LOCALAPPDATA"
eicar='X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*'
printf '%s' "$eicar" >"$HOME/Downloads/eicar.com"
printf 'plain\n' >"$HOME/Downloads/notes.zip"
printf 'plain\n' >"$HOME/clean/a.txt"
mkfifo "$HOME/clean/pipe"
# A name that would start a new line or drive the terminal if printed as it is.
printf '%s' "$eicar" >"$HOME/clean/$(printf 'bad\nname\033[2J.exe')"

echo "== version and manual"
run "$BRIVANTOR" --version
[ $code -eq 0 ] && [[ "$out" =~ ^brivantor\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version: $out"
manual="$(dirname "$0")/../../packaging/brivantor.1"
man -l "$manual" 2>/dev/null | sed -n '/^EXAMPLES/,/^SEE ALSO/p' | grep -q '^ *brivantor clean --preview' ||
  fail "the manual has no EXAMPLES"

echo "== scan"
run "$BRIVANTOR" scan
[ $code -eq 1 ] || fail "quick scan exit $code: $out $err"
grep -qx "$HOME/Downloads/eicar.com: Brivantor.Test.EICAR.UNOFFICIAL FOUND" <<<"$out" || fail "found line: $out"
grep -qx 'Infected files: 1' <<<"$out" || fail "summary: $out"
grep -qx 'Scanned files: 2' <<<"$out" || fail "quick scan takes the two risky files: $out"
grep -q '^Known viruses: [1-9]' <<<"$out" && grep -q '^Time: ' <<<"$out" || fail "summary: $out"
[[ "$out" != *$'\r'* ]] || fail "progress drawn although stdout is not a terminal"

run "$BRIVANTOR" scan "$HOME/clean/a.txt" "$HOME/Downloads/notes.zip"
[ $code -eq 0 ] || fail "clean files exit $code: $out"
grep -qx 'Scanned files: 2' <<<"$out" && grep -qx 'Infected files: 0' <<<"$out" || fail "clean: $out"

# The folder walk passes the FIFO over; named directly it is refused, never opened.
run "$BRIVANTOR" scan "$HOME/clean"
[ $code -eq 1 ] || fail "folder with a bad name exit $code: $out"
grep -qx "$HOME/clean/bad?name?\[2J.exe: Brivantor.Test.EICAR.UNOFFICIAL FOUND" <<<"$out" ||
  fail "control characters must not reach the terminal: $(od -c <<<"$out" | head)"
run "$BRIVANTOR" scan "$HOME/clean/pipe" "$root/missing"
[ $code -eq 2 ] || fail "errors only exit $code: $out"
grep -qx "$HOME/clean/pipe: Not a regular file ERROR" <<<"$err" &&
  grep -qx "$root/missing: No such file or directory ERROR" <<<"$err" || fail "error lines: $err"
grep -qx 'Total errors: 2' <<<"$out" || fail "error count: $out"
run "$BRIVANTOR" scan "$root/missing" "$HOME/Downloads"
[ $code -eq 1 ] || fail "found wins over errors, exit $code"

run "$BRIVANTOR" scan --json "$HOME/Downloads"
[ $code -eq 1 ] || fail "json scan exit $code"
python3 - "$out" "$HOME" <<'PY' || fail "scan --json: $out"
import json, sys
records = json.loads(sys.argv[1])
assert [r["path"] for r in records] == [sys.argv[2] + "/Downloads/eicar.com"], records
assert records[0]["is_infected"] and records[0]["error"] is None, records
PY

# A folder that takes a while to scan.
python3 - "$root/many" <<'PY'
import os, sys
os.makedirs(os.path.join(sys.argv[1], "part"))
for i in range(20000):
    with open(os.path.join(sys.argv[1], "part" if i < 3000 else "", f"f{i}.bin"), "wb") as f:
        f.write(os.urandom(512))
PY

# On a terminal: a progress line redrawn in place, cut to the terminal's width.
script -qfec "stty cols 40; '$BRIVANTOR' scan '$root/many/part'" /dev/null >"$root/tty" || true
python3 - "$root/tty" <<'PY' || fail "progress line: $(od -c "$root/tty" | head)"
import re, sys
text = open(sys.argv[1], "rb").read().decode()
drawn = [p for p in text.split("\r\x1b[K") if re.match(r"\d+/\d+ +\d+% ", p)]
assert drawn, text
assert all(len(p.split("\n")[0].rstrip("\r")) <= 39 for p in drawn), drawn
assert all("/3000 " in p for p in drawn), drawn
PY

# Ctrl-C stops a long scan and still prints what was scanned.
"$BRIVANTOR" scan "$root/many" >"$root/interrupted" 2>&1 &
scanner=$!
# A shell starts a background job with Ctrl-C ignored until the program catches it: wait for the
# program's handler (SIGINT's bit in the caught-signal mask), however slow the machine is.
for _ in $(seq 600); do
  caught=$(awk '/^SigCgt:/ {print $2}' "/proc/$scanner/status" 2>/dev/null || echo 0)
  (( 0x${caught:-0} & 2 )) && break
  sleep 0.1
done
sleep 0.3
kill -INT "$scanner"
set +e; wait "$scanner"; code=$?; set -e
scanner=""
out=$(cat "$root/interrupted")
# A stopped scan that found nothing is no clean scan: 130, as a shell reports an interrupt.
[ $code -eq 130 ] || fail "interrupted scan exit $code: $out"
grep -qx 'Scan cancelled.' <<<"$out" || fail "no cancel line: $out"
scanned=$(sed -n 's/^Scanned files: //p' <<<"$out")
[ -n "$scanned" ] && [ "$scanned" -lt 20000 ] || fail "scanned $scanned of 20000 after Ctrl-C"

echo "== clean"
printf 'x%.0s' $(seq 100) >"$TEMP/old.tmp"
mkdir -p "$APPDATA/tool"
printf 'cache' >"$APPDATA/tool/data.cache"
run "$BRIVANTOR" clean
[ $code -eq 2 ] || fail "clean without a category exit $code"
run "$BRIVANTOR" clean temp nonsense
[ $code -eq 2 ] || fail "unknown category exit $code"
[ -f "$TEMP/old.tmp" ] || fail "a refused clean deleted a file"

# A browser cache under LOCALAPPDATA is both a browser file and an application cache file.
shared="$LOCALAPPDATA/Google/Chrome/User Data/Default/Cache"
mkdir -p "$shared"
printf 'chrome!' >"$shared/entry.cache"
run "$BRIVANTOR" clean --preview
[ $code -eq 0 ] || fail "preview exit $code: $err"
grep -Eq "^ *100 B +temp +$TEMP/old.tmp$" <<<"$out" || fail "preview file line: $out"
# The summary comes first; each category keeps its own figures, the total counts a file once.
[ "$(head -1 <<<"$out")" = "$(grep -E '^CATEGORY +FILES +SIZE$' <<<"$out")" ] || fail "summary first: $out"
grep -Eq '^browser +1 +7 B$' <<<"$out" && grep -Eq '^cache +2 +12 B$' <<<"$out" &&
  grep -Eq '^total +3 +112 B$' <<<"$out" || fail "totals: $out"
[ "$(grep -c 'entry.cache$' <<<"$out")" -eq 1 ] || fail "a shared file listed twice: $out"
# --json keeps the rows' own figures and adds each file once beside them, as the table counts it.
run "$BRIVANTOR" clean --preview --json
python3 - "$out" <<'PY' || fail "preview --json unique figures: $out"
import json, sys
results = json.loads(sys.argv[1])
assert results["unique_files"] == 3 and results["unique_bytes"] == 112, results
assert results["total_files"] > results["unique_files"], results
assert sum(c["files_count"] for c in results["categories"]) == results["total_files"], results
PY
rm -rf "$LOCALAPPDATA/Google"
run "$BRIVANTOR" clean --preview --json temp
python3 - "$out" <<'PY' || fail "preview --json: $out"
import json, sys
results = json.loads(sys.argv[1])
assert [c["category"] for c in results["categories"]] == ["temp"], results
assert results["total_files"] == 1 and results["total_space"] == 100, results
PY
[ -f "$TEMP/old.tmp" ] && [ -f "$APPDATA/tool/data.cache" ] || fail "preview deleted a file"

run "$BRIVANTOR" clean temp temp
[ $code -eq 0 ] || fail "clean temp exit $code: $err"
grep -Eq '^temp +1 +100 B +completed$' <<<"$out" || fail "clean result: $out"
[ $(grep -c '^temp' <<<"$out") -eq 1 ] || fail "a category named twice is cleaned once: $out"
[ ! -e "$TEMP/old.tmp" ] || fail "clean temp left its file"
[ -f "$APPDATA/tool/data.cache" ] || fail "clean temp touched the cache category"
run "$BRIVANTOR" clean --json cache
python3 - "$out" <<'PY' || fail "clean --json: $out"
import json, sys
answers = json.loads(sys.argv[1])
assert list(answers) == ["cache"] and answers["cache"]["files_deleted"] == 1, answers
PY

echo "== disk, large, top, startup"
truncate -s 150000000 "$HOME/big.iso"
truncate -s 120000000 "$HOME/clean/video.mkv"
run "$BRIVANTOR" disk
[ $code -eq 0 ] || fail "disk exit $code"
grep -Eq '^Large files +2$' <<<"$out" && grep -Eq '^Large files size +257.49 MB$' <<<"$out" ||
  fail "disk table: $out"
run "$BRIVANTOR" large -n 1
[ $code -eq 0 ] || fail "large exit $code"
[ $(wc -l <<<"$out") -eq 2 ] || fail "large -n 1 rows: $out"
grep -Eq "^143.05 MB +[0-9T:.Z-]+ +$HOME/big.iso$" <<<"$out" || fail "large row: $out"
[ "$("$BRIVANTOR" large --json -n 1)" = "$("$BRIVANTOR" call find_large_files_cmd '{"limit":1}' 2>/dev/null)" ] ||
  fail "large --json is not the command's answer"
run "$BRIVANTOR" large -n 0
[ $code -eq 2 ] || fail "large -n 0 exit $code"

run "$BRIVANTOR" top
[ $code -eq 0 ] && grep -Eq '^ *PID +MEMORY +%MEM +NAME$' <<<"$out" || fail "top: $out"
sed -n '2,$p' <<<"$out" | grep -Evq '^ *[0-9]+ +[0-9.]+ [KMGT]?B +[0-9]+\.[0-9] +.+$' && fail "top rows: $out"
"$BRIVANTOR" top --json | python3 -c 'import json,sys; assert isinstance(json.load(sys.stdin), list)' ||
  fail "top --json"

mkdir -p "$root/xdg/autostart"
printf '[Desktop Entry]\nType=Application\nName=Agent\nExec=/usr/lib/agent --tray\n' \
  >"$root/xdg/autostart/agent.desktop"
run "$BRIVANTOR" startup
[ "$out" = $'NAME   ENABLED  PATH\nagent  yes      /usr/lib/agent' ] || fail "startup table: $out"
run "$BRIVANTOR" startup --json
[ "$out" = '[{"name":"agent","path":"/usr/lib/agent","enabled":true,"size":0,"display_name":"Agent","system_wide":true,"desktop_service":false}]' ] ||
  fail "startup json: $out"

for verb in scan clean disk large top startup; do
  "$BRIVANTOR" "$verb" --help | grep -q -- '--json' || fail "$verb --help"
done
echo "people command line: ok"
