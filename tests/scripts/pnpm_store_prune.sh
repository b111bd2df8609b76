#!/usr/bin/env bash
# pnpm's store is pruned by pnpm itself, never by hand: the row runs `pnpm store prune` in the
# home with nothing of the caller's environment but PATH, HOME and the XDG folders, and says so plainly when pnpm is
# missing or fails. pnpm is not a Debian package: a stand-in on PATH records how it was called.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
root=$(mktemp -d /dev/shm/pnpm-home.XXXXXX)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
unset TEMP APPDATA LOCALAPPDATA BRIVANTOR_RUN_BY
export HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" XDG_CACHE_HOME="$root/home/.cache" \
  XDG_STATE_HOME="$root/home/.local/state" XDG_DATA_HOME="$root/home/.local/share" \
  TMPDIR="$root/scratch"
store="$XDG_DATA_HOME/pnpm/store/v3/files/00"
mkdir -p "$store" "$TMPDIR" "$root/bin" "$root/elsewhere"
printf 'package' >"$store/a1b2-index.json"

# Only PATH and HOME reach it: the log goes next to it, and the failing one is another program.
cat >"$root/bin/pnpm" <<'SH'
#!/bin/sh
{ echo "cwd=$(pwd)"; echo "args=$*"; env | sort; } >"$(dirname "$0")/../pnpm.log"
SH
mkdir -p "$root/failing"
printf '#!/bin/sh\nexit 3\n' >"$root/failing/pnpm"
chmod +x "$root/bin/pnpm" "$root/failing/pnpm"
base_path=/usr/local/bin:/usr/bin:/bin

# 1. pnpm there: it is called once, as expected, and the store is left to it.
(cd "$root/elsewhere" && PATH="$root/bin:$base_path" SECRET_TOKEN=hunter2 \
  "$BRIVANTOR" clean pnpm.store --json >"$root/answer.json") || fail "clean pnpm.store"
log="$root/pnpm.log"
[ -f "$log" ] || fail "pnpm was not run"
grep -qx "args=store prune" "$log" || fail "arguments: $(grep args= "$log")"
grep -qx "cwd=$HOME" "$log" || fail "not run in the home: $(head -1 "$log")"
! grep -q SECRET_TOKEN "$log" || fail "the caller's environment reached pnpm"
grep -qx "XDG_DATA_HOME=$XDG_DATA_HOME" "$log" || fail "pnpm cannot find its store: $(cat "$log")"
[ -f "$store/a1b2-index.json" ] || fail "the store was touched by hand"

# 2. pnpm missing, or failing: the answer says so, and the program carries on.
rm -f "$log"
PATH="$base_path" "$BRIVANTOR" clean pnpm.store --json >"$root/missing.json" || true
python3 - "$root/missing.json" <<'PY' || fail "no note for a missing pnpm: $(cat "$root/missing.json")"
import json, sys
text = json.dumps(json.load(open(sys.argv[1])))
assert "tool_missing" in text and "pnpm is not installed" in text, text
PY
PATH="$root/failing:$base_path" "$BRIVANTOR" clean pnpm.store --json >"$root/failed.json" || true
grep -q 'pnpm store prune failed (code 3)' "$root/failed.json" ||
  fail "no note for a failing pnpm: $(cat "$root/failed.json")"
echo ok
