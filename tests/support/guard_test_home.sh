# A guard test's own world, sourced at the top of its script: a temporary root (its real path, so
# what the guard reports compares with it), the processes in `pids` stopped and the root removed
# on exit, `fail` showing the guard's logs, and a home with a Downloads folder and a private
# runtime folder. The test then starts its bus and its notification server.
: "${BRIVANTOR:?path to the program}" "${FAKE_NOTIFICATION_SERVER:?path to the fake server}"
command -v dbus-daemon >/dev/null || { echo "no dbus-daemon"; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/scratch_root.sh"
source "$(dirname "${BASH_SOURCE[0]}")/private_session_bus.sh"
fail() {
  echo "FAIL: $*" >&2
  for f in "$root"/guard.*; do echo "== $f" >&2; tail -20 "$f" >&2; done
  exit 1
}

mkdir -p "$root/home/Downloads" "$root/run"
chmod 700 "$root/run"
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
  XDG_CACHE_HOME="$root/cache" XDG_STATE_HOME="$root/state" XDG_RUNTIME_DIR="$root/run" LANG=C
unset DISPLAY WAYLAND_DISPLAY
