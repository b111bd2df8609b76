# Shared helpers for the benchmark scripts (sourced).

# Runs a command `runs` times and prints the median wall time in seconds.
median_seconds() {
  local runs=$1; shift
  local times=()
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc -l)")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

# Peak resident memory of one run, in kB.
peak_rss_kb() {
  /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1
}

ratio() { echo "scale=2; $1 / $2" | bc -l; }

# Runs each named command (a shell function) once per round, the sides taking turns for `runs`
# rounds so a busy machine slows them alike, and prints "NAME MEDIAN_SECONDS" for each.
medians_in_turn() {
  local runs=$1; shift
  local -A times=()
  local side start end
  for ((i = 0; i < runs; i++)); do
    for side in "$@"; do
      start=$(date +%s.%N)
      "$side" >/dev/null 2>&1
      end=$(date +%s.%N)
      times[$side]+="$(echo "$end - $start" | bc -l) "
    done
  done
  for side in "$@"; do
    # shellcheck disable=SC2086
    echo "$side $(printf '%s\n' ${times[$side]} | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')"
  done
}
