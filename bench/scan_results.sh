#!/usr/bin/env bash
# In the real window: time from a cleaning-scan answer of 100,000 files reaching the page to its
# results being shown (cleaner and browser screens), beside an answer of 100 files in the same run.
#   bench/scan_results.sh [runs]      (needs build/brivantor, Xvfb, WebKitWebDriver; default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
source e2e/lib/display.sh
runs=${1:-5}
export BRIVANTOR_BINARY=${BRIVANTOR_BINARY:-$PWD/build/brivantor}
work=$(mktemp -d)
trap 'stop_private_display; rm -rf "$work"' EXIT

start_private_display "$work/xvfb.log"
# Fixture homes and the window's own folders stay in the scratch folder.
export BRIVANTOR_E2E_TMP=$work
unset XDG_RUNTIME_DIR
dbus-run-session -- node bench/scan_results.mjs "$runs" 2>&1 |
  grep -v -e "^dbus-daemon\[" -e "SpiRegistry daemon is running"
