#!/usr/bin/env bash
# Start-up of the window on a home of 10,000 entries: time from starting the program to the first
# frame that shows the dashboard's figures (the program reports it itself, no driver), beside
# analyze_disk_cmd from the command line on the same home and beside a bare web view showing a
# one-line page (the floor that WebKitGTK sets on this machine), same run, alternating; then the
# compressed size of the page files the program compiles in.
#   bench/startup.sh [runs]      (needs build/brivantor, build/bench/brivantor_bare_web_view,
#                                 Xvfb; default 7 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
source e2e/lib/display.sh
runs=${1:-7}
page_dir=${BRIVANTOR_PAGE_DIR:-ui/dist}
export BRIVANTOR_BINARY=${BRIVANTOR_BINARY:-$PWD/build/brivantor}
export BRIVANTOR_BARE_WEB_VIEW=${BRIVANTOR_BARE_WEB_VIEW:-$PWD/build/bench/brivantor_bare_web_view}
work=$(mktemp -d)
trap 'stop_private_display; rm -rf "$work"' EXIT

# 10,000 entries to depth 3 (1,110 folders, 8,890 files), four of them sparse 150 MB files.
python3 - "$work/home" <<'PY'
import os, sys
home = sys.argv[1]
files = 0
for a in range(10):
    for b in range(10):
        for c in range(10):
            folder = os.path.join(home, f"a{a}", f"b{b}", f"c{c}")
            os.makedirs(folder)
            for f in range(9 if a * 100 + b * 10 + c < 890 else 8):
                with open(os.path.join(folder, f"f{f}.dat"), "w") as out:
                    if files % 2963 == 0:
                        out.truncate(150_000_000)
                files += 1
PY

start_private_display "$work/xvfb.log"
export BRIVANTOR_E2E_TMP=$work
# The window's own folders stay in the scratch folder; each run gets fresh ones.
export XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config \
  XDG_STATE_HOME=$work/state
# Mesa's shader cache is the machine's, not the page's: both sides share one, warm after the first
# start as on any later start (the window's fresh folders would otherwise start it cold).
export MESA_SHADER_CACHE_DIR=$work/cache/mesa_shader_cache
unset XDG_RUNTIME_DIR
dbus-run-session -- node bench/startup.mjs "$work/home" "$runs" 2>&1 | grep -v -e "^dbus-daemon\[" -e "SpiRegistry daemon is running"

echo "page files compiled in ($page_dir), compressed:"
total_br=0
total_gz=0
while IFS= read -r file; do
  br=$(brotli --best --stdout -- "$file" | wc -c)
  gz=$(gzip -9 --stdout -- "$file" | wc -c)
  total_br=$((total_br + br))
  total_gz=$((total_gz + gz))
  printf '  %-40s %8d B raw  %8d B brotli  %8d B gzip\n' "${file#"$page_dir"/}" "$(wc -c <"$file")" "$br" "$gz"
done < <(find "$page_dir" -type f | sort)
printf '  total: %d B brotli (as compiled in), %d B gzip -9; goal under 250000 B: %s\n' \
  "$total_br" "$total_gz" "$([ "$total_br" -lt 250000 ] && echo met || echo NOT met)"
# What the window loads before its first screen: the page, the files it names (its entry script
# and style sheet); the other screens' scripts load when first opened.
first_br=0
first_raw=0
for file in "$page_dir/index.html" $(grep -o -E '(src|href)="/[^"]+"' "$page_dir/index.html" |
  sed -E 's|^[a-z]+="/|'"$page_dir"'/|; s|"$||'); do
  first_br=$((first_br + $(brotli --best --stdout -- "$file" | wc -c)))
  first_raw=$((first_raw + $(wc -c <"$file")))
done
printf '  loaded for the first screen (index.html and the files it names): %d B raw, %d B brotli\n' \
  "$first_raw" "$first_br"
