# Sourced by the schedules' scripts: a home of their own under $root with its XDG folders, the
# language left to LANG, clean-up of the processes they start (`pids`), and `$units`, where the
# user's systemd units go. Skips (77) where systemd's checker or a bus daemon is missing.
command -v systemd-analyze >/dev/null || { echo "no systemd-analyze"; exit 77; }
command -v dbus-daemon >/dev/null || { echo "no dbus-daemon"; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/scratch_root.sh"
source "$(dirname "${BASH_SOURCE[0]}")/private_session_bus.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$root/home" "$root/run"
chmod 700 "$root/run"
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
  XDG_CACHE_HOME="$root/cache" XDG_STATE_HOME="$root/state" XDG_RUNTIME_DIR="$root/run" LANG=C
unset LANGUAGE LC_ALL LC_MESSAGES # LANG alone decides the language
units="$root/config/systemd/user"
