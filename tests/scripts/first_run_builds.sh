#!/usr/bin/env bash
# The first `scripts/run` of a fresh clone builds the program and the window module it loads,
# nothing else: the tests, fuzzers and benchmarks wait for scripts/test.
set -euo pipefail
: "${BRIVANTOR:?path to the program}"
fail() { echo "FAIL: $*" >&2; exit 1; }
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(dirname "$BRIVANTOR")
[ -f "$build/build.ninja" ] || { echo "SKIP: the build tree is not a Ninja one"; exit 77; }
# The sanitizer build leaves the window out: the first run is the plain build's.
grep -q 'brivantor-window' "$build/build.ninja" ||
  { echo "SKIP: this build has no window module"; exit 77; }

targets=$(sed -n 's/^ *scripts\/build \(.*\)$/\1/p' "$source_dir/scripts/run")
[ -n "$targets" ] || fail "scripts/run builds everything (no target named)"
# shellcheck disable=SC2086
commands=$(ninja -C "$build" -t commands $targets)
for needed in src/main.cpp src/shell/window.cpp src/cli/cli.cpp; do
  grep -q "$source_dir/$needed" <<<"$commands" || fail "the first run does not build $needed"
done
for unwanted in tests fuzz bench; do
  if grep -q " $source_dir/$unwanted/" <<<"$commands"; then
    fail "the first run builds $unwanted/: $(grep " $source_dir/$unwanted/" <<<"$commands" | head -3)"
  fi
done
if grep -q -e 'brivantor_tests' -e 'fake_notification_server' <<<"$commands"; then
  fail "the first run links test programs"
fi
# Everything else is still built by scripts/test's plain build.
grep -q '^scripts/build$' "$source_dir/scripts/test" || fail "scripts/test no longer builds everything"
echo "ok"
