#!/usr/bin/env bash
# Whole-program runs of brivantor.exe under Wine; started by tests/windows/run, which sets up the
# prefix and passes BRIVANTOR_EXE, WINE_LOADER and SCRATCH.
set -euo pipefail
failures=0
brivantor() { "$WINE_LOADER" "$BRIVANTOR_EXE" "$@"; }
check() {
  local what="$1" got="$2" want="$3"
  if [ "$got" = "$want" ]; then
    echo "ok   $what"
  else
    echo "FAIL $what: got [$got], want [$want]"
    failures=$((failures + 1))
  fi
}

check "is_clamav_available_cmd answers false" "$(brivantor call is_clamav_available_cmd | tr -d '\r')" "false"

exit $((failures > 0))
