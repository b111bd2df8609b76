# Sourced by scripts that start processes: a temporary `root` (its real path, so what the program
# reports compares with it), the processes put in `pids` stopped and the root removed on exit.
root=$(mktemp -d)
root=$(cd "$root" && pwd -P)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
