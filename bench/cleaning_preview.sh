#!/usr/bin/env bash
# `brivantor clean --preview` beside `bleachbit --preview` over the same desktop home.
#
#   bench/cleaning_preview.sh [BUILD_DIR] [SCALE] [RUNS]     (defaults: build, 1, 5)
#
# SCALE 1 is about 1 GB in 20,000 cleanable files (bench/desktop_home.py) beside a person's own
# files; the browser caches are begun by real Chromium and Firefox visiting a local site when
# they are installed. Both sides see the same HOME, XDG folders and TMPDIR, warm, taking turns
# for RUNS rounds; BleachBit runs its cleaners for the same ground (below). Prints the median
# times, the ratio and what each found, area by area.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=bench/lib.sh
source "$here/lib.sh"
build=${1:-build}
scale=${2:-1}
runs=${3:-5}
program=$(realpath "$build/brivantor")
pages="$here/../tests/support/browser-pages"
[ -x "$program" ] || { echo "build first: $program" >&2; exit 2; }
command -v bleachbit >/dev/null || { echo "needs bleachbit (apt-get install bleachbit)" >&2; exit 2; }
command -v bc >/dev/null || { echo "needs bc (apt-get install bc)" >&2; exit 2; }
# BleachBit's cleaners for what the home holds: the two browsers' caches; ~/.cache, which holds
# pip's cache and the thumbnails; the thumbnails again; the Trash. It has none for npm's cache,
# core files or a private temp folder (its system.tmp reads only /tmp and /var/tmp).
peer_cleaners=(chromium.cache firefox.cache system.cache thumbnails.cache system.trash)

root=$(mktemp -d "${BENCH_DIR:-$PWD}/preview-bench.XXXXXX")
server=
browser=
cleanup() {
  if [ -n "$browser" ]; then kill "$browser" 2>/dev/null || true; wait "$browser" 2>/dev/null || true; fi
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 143' INT TERM
python3 -c 'import re,sys; sys.exit(re.search(r"(cache|temp|tmp)(?![a-z])", sys.argv[1].lower()) is not None)' "$root" ||
  { echo "bench folder $root holds a cleanable word; set BENCH_DIR" >&2; exit 2; }

unset TEMP APPDATA LOCALAPPDATA
export HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" XDG_CACHE_HOME="$root/home/.cache" \
  XDG_DATA_HOME="$root/home/.local/share" XDG_STATE_HOME="$root/home/.local/state" TMPDIR="$root/scratch"
mkdir -p "$HOME" "$TMPDIR" "$root/work"
work="$root/work"

# Real browsers begin their own caches and profiles, the padding comes after.
run_browser() {
  timeout -k 5 120 "$@" >>"$work/browsers.log" 2>&1 &
  browser=$!
  wait "$browser" || true
  browser=
}
if command -v chromium >/dev/null || command -v firefox-esr >/dev/null; then
  python3 "$pages/serve.py" "$work/port" "$work/reports.jsonl" >"$work/server.log" 2>&1 &
  server=$!
  for _ in $(seq 300); do [ -s "$work/port" ] && break; sleep 0.1; done
  url="http://127.0.0.1:$(cat "$work/port")/write.html?who=bench"
  if command -v chromium >/dev/null; then
    run_browser chromium --no-sandbox --headless --disable-gpu --no-first-run \
      --disable-background-networking --disable-component-update --disable-sync \
      --user-data-dir="$XDG_CONFIG_HOME/chromium" "$url"
  fi
  if command -v firefox-esr >/dev/null; then
    mkdir -p "$HOME/.mozilla/firefox"
    timeout -k 5 60 firefox-esr --headless -CreateProfile default-release >>"$work/browsers.log" 2>&1 || true
    profile=$(find "$HOME/.mozilla/firefox" -maxdepth 1 -name '*.default-release' -type d | head -1)
    if [ -n "$profile" ]; then
      cp "$pages/firefox-user.js" "$profile/user.js"
      run_browser firefox-esr --headless --no-remote --profile "$profile" "$url"
    fi
  fi
  kill "$server" 2>/dev/null || true
  server=
  echo "real browsers visited: $(wc -l <"$work/reports.jsonl") of $(command -v chromium firefox-esr | wc -l)"
fi
echo "laying out the home under $root (scale $scale)"
python3 "$here/desktop_home.py" "$HOME" "$TMPDIR" "$scale" "$work/manifest.json"
echo "$(find "$root/home" "$TMPDIR" -type f | wc -l) files, $(du -sh --apparent-size "$root" | cut -f1) in all"

brivantor() { "$program" clean --preview; }
bleachbit() { command bleachbit --preview "${peer_cleaners[@]}"; }
# Warm both sides' files and page cache alike, and keep what each found.
"$program" clean --preview --json >"$work/ours.json" 2>/dev/null
command bleachbit --preview "${peer_cleaners[@]}" >"$work/peer.txt" 2>/dev/null
brivantor >/dev/null 2>&1
bleachbit >/dev/null 2>&1

echo
echo "load before timing: $(uptime)"
times=$(medians_in_turn "$runs" brivantor bleachbit)
ours_time=$(sed -n 's/^brivantor //p' <<<"$times")
peer_time=$(sed -n 's/^bleachbit //p' <<<"$times")
echo "load after timing:  $(uptime)"
echo
echo "preview, median of $runs runs taken in turn (lower is better)"
printf '%-24s %10s %10s %8s\n' "figure" "brivantor" "bleachbit" "ratio"
printf '%-24s %9.2fs %9.2fs %7.2fx\n' "preview, whole run" "$ours_time" "$peer_time" \
  "$(ratio "$ours_time" "$peer_time")"
echo "bleachbit cleaners: ${peer_cleaners[*]}"
echo
python3 "$here/preview_found.py" "$work/manifest.json" "$work/ours.json" "$work/peer.txt"
